// A camera for the tests: a real HTTP and HTTPS server on 127.0.0.1 that answers the
// camera's CGI requests, asks for HTTP Digest authentication the way cameras do, and
// records every request so that tests can look at exactly what a client sent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace test {

/** Ordered key=value pairs of one camera parameter group; a key may repeat (lists). */
using ParamList = std::vector<std::pair<std::string, std::string>>;

/** One request as the camera received it. */
struct RecordedRequest
{
    std::string method;
    /** Path with its query string exactly as it arrived on the wire (not re-encoded). */
    std::string target;
    /** Decoded path without the query. */
    std::string path;
    /** Value of the Authorization header as sent (not percent-decoded); empty when none. */
    std::string authorization;
    bool https = false;
    std::chrono::steady_clock::time_point time;
    /** Status answered; 0 when the connection was dropped, -1 while still being answered. */
    int status = -1;
    /**
     * Client port of the connection that carried it. The system may give a port again once its
     * connection has ended: `connection` tells connections apart.
     */
    int remotePort = -1;
    /** The connection that carried it, unlike any other of the camera's; 0 if already gone. */
    std::uint64_t connection = 0;
    /**
     * The camera carried the request out: answered it past authentication, or applied it and
     * then closed the connection without an answer (closeAfterApplyingNext()).
     */
    bool carriedOut = false;
};

/** How the "algorithm" field appears in the WWW-Authenticate challenge. */
enum class AlgorithmStyle
{
    quoted,         //< algorithm="MD5", in the middle of the challenge
    unquotedMiddle, //< algorithm=MD5 followed by another field
    unquotedLast,   //< algorithm=MD5 as the last field
    absent,
};

/** The form of the Digest challenge the camera sends with a 401. */
struct ChallengeOptions
{
    std::string realm = "Veltrix Camera";
    /** qop text as sent, quoted ("auth", "auth,auth-int", ...); empty: no qop field. */
    std::string qop = "auth";
    bool withOpaque = true;
    AlgorithmStyle algorithm = AlgorithmStyle::quoted;
    /** The algorithm named, the only one the camera takes: another than MD5 takes no login. */
    std::string algorithmName = "MD5";
    /** false: answer 401 without any WWW-Authenticate header. */
    bool sendChallenge = true;
    /**
     * "Digest", or another scheme the camera asks for instead (a camera set to "Basic" sends
     * `Basic realm="..."` and takes only Basic credentials).
     */
    std::string scheme = "Digest";
    /** The body of the 401 (a page of text, for a browser); none by default. */
    std::string body;
};

/** Ways a camera can misbehave on every request, whatever was asked. */
enum class Hostility
{
    none,
    dropMidAnswer,        //< status line, headers and part of the body, then the connection ends
    stallMidAnswer,       //< the same, then nothing for the stall time, then the end
    garbage,              //< binary bytes that are no HTTP answer, then the end
    unauthorizedForever,  //< 401 with the challenge, even to a correct Authorization
    newNonceEveryRequest, //< the nonce changes before every request, so every header is stale
    endlessAnswer,        //< status 200, then a body that never ends, until the client leaves
};

/** How the camera marks where an answer's body ends. */
enum class Framing
{
    contentLength, //< a Content-Length header (the default)
    chunked,       //< Transfer-Encoding: chunked, the body in chunks of 700 bytes
    untilClose,    //< neither: the body ends as the camera closes the connection after it
};

/** Which requests a one-shot fault (delay, drop) counts. */
enum class RequestFilter
{
    any,
    withAuthorization, //< only requests that carry an Authorization header
};

/** How the camera's web server takes connections. */
struct WebServer
{
    /**
     * Connections served at once; 0: as many as the HTTP server library's pool serves. A
     * connection waits for a free worker while the ones before it are kept alive, as on a
     * camera whose web server has that many workers.
     */
    size_t workers = 0;
    /** How long a connection is kept alive after an answer, for a next request. */
    std::chrono::seconds keepAlive{1};
};

/**
 * Fake camera. Every instance listens on fresh ports, so tests can make one each.
 * All methods are thread-safe; the servers answer on their own threads.
 *
 * The camera answers under kCgiBin alone: a request elsewhere (another program probing the
 * machine's ports) is answered 404 and goes no further, so what tests read is their clients'.
 *
 * Answering order for a request: record it; apply a pending or per-(path, type) drop (or the
 * close of setOneAnswerPerConnection()) or delay; check authentication (400, as Apache answers
 * it, for a Digest uri that is not the request target as sent; 401 + challenge on another
 * failure, the connection closed after it when setCloseAfterChallenge() says so); then the
 * fixed answer set by setAnswer() for (path, type) if any; else a "get" answers the stored
 * group as key=value lines and a "set" updates the stored group and answers "OK" (or the
 * refusal given by refuseSet()); anything else gets the default answer (404).
 *
 * Groups are keyed by path and the type= value; cameraID= is not part of the key; a group of
 * numbered records (setRecordKeys) also by the record the query names. A set
 * replaces stored values key by key (the n-th value of a key in the query replaces the n-th
 * stored one, further ones are inserted after the value written before them, stored values
 * of a named key the query does not reach are dropped): scalar keys keep their place and a
 * region or schedule list is replaced in place. Keys the query does not name stay, so a test
 * that needs the exact state after removing a list sets the group itself.
 */
class FakeCamera
{
public:
    static constexpr const char* kCgiBin = "/cgi-bin/";
    static constexpr const char* kParamCgi = "/cgi-bin/param.cgi";
    static constexpr const char* kSensorCgi = "/cgi-bin/sensor.cgi";

    explicit FakeCamera(std::string login = "admin", std::string password = "Cam-pass1");
    explicit FakeCamera(
        WebServer webServer, std::string login = "admin", std::string password = "Cam-pass1");
    ~FakeCamera();

    FakeCamera(const FakeCamera&) = delete;
    FakeCamera& operator=(const FakeCamera&) = delete;

    std::string host() const { return "127.0.0.1"; }
    int httpPort() const { return m_httpPort; }
    int httpsPort() const { return m_httpsPort; }
    /** PEM file of the camera's self-signed certificate (CN and IP SAN 127.0.0.1). */
    std::string certificatePath() const;

    // Authentication.

    std::string login() const;
    std::string password() const;
    void setPassword(const std::string& password);
    void setCredentials(const std::string& login, const std::string& password);
    /** false: every request is answered without asking for authentication. */
    void setAuthenticationEnabled(bool enabled);
    void setChallengeOptions(const ChallengeOptions& options);
    ChallengeOptions challengeOptions() const;
    /** Rotates the nonce: headers built on the old one are refused with a new challenge. */
    void makeNonceStale();
    std::string nonce() const;
    std::string opaque() const;
    /** The WWW-Authenticate value the camera currently sends (even when it is not sent). */
    std::string challenge() const;

    // Answers.

    /** Fixed answer for (path, type=...), whatever the action; type "" matches no type=. */
    void setAnswer(
        const std::string& path, const std::string& type, const std::string& body,
        int status = 200);
    void removeAnswer(const std::string& path, const std::string& type);
    /**
     * Replaces the parameter group (path, type) that "get" answers and "set" updates, records
     * of a marked group included.
     */
    void setParams(const std::string& path, const std::string& type, ParamList params);
    /** Current content of a group (empty when unknown). */
    ParamList params(const std::string& path, const std::string& type) const;
    /**
     * Makes (path, type) a group of numbered records, as a camera keeps its temperature alarm
     * areas: a "get" answers the record that the query key `getKey` names and a "set" updates
     * the one that `setKey` names (a camera may spell the two differently, "areaID" and
     * "areaId"). A record that is not stored is answered from the group itself, if there is
     * one, else with the default answer.
     */
    void setRecordKeys(const std::string& path, const std::string& type,
        const std::string& getKey, const std::string& setKey);
    /**
     * Replaces the group (path, type) with records that each begin with a line of
     * `markerKey`, as a camera keeps the alarm deployment of its alarm kinds: a "get" answers
     * the header, every record and the trailer; a "set" names the record it writes by its
     * marker line and updates that record alone (header and trailer keys in it are left
     * out), or adds it when the group has no record of that marker value.
     */
    void setMarkedRecords(const std::string& path, const std::string& type,
        const std::string& markerKey, ParamList header, std::vector<ParamList> records,
        ParamList trailer);
    /** Replaces one record of a group of records. */
    void setRecordParams(const std::string& path, const std::string& type,
        const std::string& record, ParamList params);
    /** Current content of one record (empty when unknown). */
    ParamList recordParams(
        const std::string& path, const std::string& type, const std::string& record) const;
    /** First value of a key in a group; empty when absent. */
    std::string param(
        const std::string& path, const std::string& type, const std::string& key) const;
    /** A "set" of (path, type) is refused with this answer and changes nothing. */
    void refuseSet(
        const std::string& path,
        const std::string& type,
        const std::string& body = "Error,return=-1",
        int status = 200);
    /** Line ending of the key=value lines; "\n" by default. */
    void setLineEnding(const std::string& lineEnding);
    /** Answer to unknown paths and groups; 404 with an empty body by default. */
    void setDefaultAnswer(int status, const std::string& body = {});

    // Faults.

    /** The next `count` requests (matching the filter) wait `delay` before being answered. */
    void delayNext(
        int count, std::chrono::milliseconds delay,
        RequestFilter filter = RequestFilter::any);
    /** Every request of (path, type) waits `delay`; zero removes it. */
    void setDelay(
        const std::string& path, const std::string& type, std::chrono::milliseconds delay);
    /** The next `count` requests (matching the filter) are dropped: closed without answer. */
    void dropNext(int count, RequestFilter filter = RequestFilter::any);
    /** Every request of (path, type) is dropped while `drop` is true. */
    void setDrop(const std::string& path, const std::string& type, bool drop);
    /** Every "set" of (path, type) is dropped while `drop` is true; a "get" is answered. */
    void setDropSets(const std::string& path, const std::string& type, bool drop);
    /** Every "set" of (path, type) waits `delay` before being answered; zero removes it. */
    void setDelaySets(
        const std::string& path, const std::string& type, std::chrono::milliseconds delay);
    /**
     * Answers of (path, type) are held back: the status line and headers go out, then a line
     * feed every moment (which no read times out on, and key=value readers skip) until
     * releaseAnswers(), then the answer itself. A latch for tests that need a request to be
     * in flight; the plugins' client gives up on an answer after twice its time-out (4 s over
     * HTTP by default) however it trickles, so a test releases it before.
     */
    void holdAnswers(const std::string& path, const std::string& type);
    /** Waits until `count` answers have been held back; false if the camera stops first. */
    bool waitForHeldAnswers(size_t count);
    /** Lets every held answer go and holds back no more. */
    void releaseAnswers();

    /**
     * true: each 401 is the last answer of its connection, as from a server that answers in
     * the way of HTTP/1.0: the camera closes the connection right after it, without a
     * "Connection: close" header to say so.
     */
    void setCloseAfterChallenge(bool close);

    /**
     * true: a connection carries one answer. A further request on it is recorded and its
     * connection closed without an answer: the camera that closes every connection after its
     * answer, without a "Connection: close" header to say so, met by a client that sent its
     * next request before the close arrived.
     */
    void setOneAnswerPerConnection(bool oneAnswer);

    /** How the answers past the login (not a 401, a held or a hostile one) mark their end. */
    void setFraming(Framing framing);

    /**
     * The next `count` authorized requests of (path, type) are carried out, a "set" applied,
     * and their connection is then closed without an answer: a camera that acts on a request
     * and closes before answering it, which its client cannot tell from one that closed first.
     */
    void closeAfterApplyingNext(const std::string& path, const std::string& type, int count);

    /**
     * The next `count` connections to the HTTPS port (`https`) or to the HTTP port are reset as
     * they are accepted: over HTTPS the client's TLS handshake fails, over HTTP the connection
     * ends before anything is read. Nothing is recorded of them.
     */
    void resetNextHandshakes(bool https, int count);

    /**
     * true: a request without TLS on the HTTPS port is answered 400, as Apache answers it
     * (and not recorded); false (the default): its connection is dropped.
     */
    void setAnswerPlainHttpOnHttpsPort(bool answer);

    /**
     * The next `count` authorized requests of (path, type) are recorded and their connection is
     * reset (RST) without an answer: a camera that resets a kept-alive connection under a
     * request.
     */
    void resetNext(const std::string& path, const std::string& type, int count);

    /**
     * The next `count` answers of (path, type) past the login go out twice in one write, the
     * connection kept alive; the server's own answer follows once the client has sent its next
     * request on it (or after a second): a camera that sends an answer again unasked, which the
     * next request on the connection would read for its own.
     */
    void answerTwiceNext(const std::string& path, const std::string& type, int count);

    /**
     * Answers of (path, type) past the login go out a byte every `interval` (status line and
     * headers included), until the whole answer has gone or the client has left; the
     * connection then ends. Zero ends it. No wait on the way is longer than `interval`.
     */
    void setTrickle(
        const std::string& path, const std::string& type, std::chrono::milliseconds interval);

    /** Every request meets `mode` (after being recorded); Hostility::none ends it. */
    void setHostility(Hostility mode, std::chrono::milliseconds stall = std::chrono::seconds(3));

    // Recording.

    std::vector<RecordedRequest> requests() const;
    /**
     * Path with query of every recorded request that begins with `prefix` (of every one by
     * default), in arrival order: "/cgi-bin/param.cgi?action=set&type=perimeterParam&" selects
     * the writes of one group.
     */
    std::vector<std::string> requestTargets(const std::string& prefix = {}) const;
    /**
     * Path with query of the one "set" request received since clearRequests(), whatever its
     * group; empty when there was none. More than one throws std::logic_error: a test reads the
     * write it is about, not the last to arrive.
     */
    std::string setCommand() const;
    void clearRequests();
    /** Connections that carried the recorded requests (HTTP and HTTPS). */
    size_t connectionCount() const;
    /**
     * The most connections that were open to the camera (HTTP and HTTPS) at once, each time a
     * connection carried its first request since clearRequests(): one the client has closed
     * no longer counts, though the camera may not have seen its end yet.
     */
    size_t connectionsOpenAtOnce() const;
    /** Recorded requests answered 401 (each with a challenge unless the options say not). */
    size_t challengeCount() const;

private:
    struct Fault
    {
        int count = 0;
        std::chrono::milliseconds delay{0};
        RequestFilter filter = RequestFilter::any;
    };

    using GroupKey = std::pair<std::string, std::string>; //< (path, type)
    using RecordKey = std::pair<GroupKey, std::string>; //< (group, record number)
    struct RecordKeys
    {
        std::string get;
        std::string set;
    };
    struct Answer
    {
        std::string body;
        int status = 200;
    };

    void start(const WebServer& webServer);
    /** Connections open to the camera's ports now, but those the client has closed. */
    size_t countOpenConnections() const;
    /** Writes an answer a byte at a time, as setTrickle() says; false if it could not end. */
    bool trickle(const httplib::Request& request, bool https, const std::string& answer,
        std::chrono::milliseconds interval);
    /** Resets the request's connection (RST) without closing the server's socket. */
    static void resetConnection(const httplib::Request& request, int serverPort, bool https);
    void stop();
    void handle(const httplib::Request& request, httplib::Response& response, bool https);
    bool takeFault(Fault& fault, bool hasAuthorization);
    /** Sets a group's delay in `delays`; zero removes it. */
    void setGroupDelay(std::map<GroupKey, std::chrono::milliseconds>& delays,
        const GroupKey& key, std::chrono::milliseconds delay);
    bool isAuthorized(const httplib::Request& request) const; //< Call under m_mutex.
    std::string challengeLocked() const;
    void rotateNonceLocked();
    void answerLocked(
        const httplib::Request& request,
        const std::string& query,
        httplib::Response& response);
    void setStatus(std::uint64_t id, int status);
    /**
     * Frames the answer as setFraming() says; for Framing::untilClose, returns the whole answer
     * to be written by hand before the connection is closed.
     */
    std::string frameLocked(httplib::Response& response);
    void markCarriedOut(std::uint64_t id);
    /** Sends the answer's headers and holds its body back until releaseAnswers(). */
    void holdAnswerLocked(httplib::Response& response);
    /** Waits unless the camera is being stopped; false when it is. */
    bool sleepFor(std::chrono::milliseconds delay);
    static void dropConnection(const httplib::Request& request, int serverPort, bool https);
    /** Writes bytes on the request's connection, under the HTTP server library's feet. */
    static bool writeRaw(
        const httplib::Request& request, int serverPort, bool https, const std::string& bytes);
    /** Plays a hostility that answers below HTTP; false when the mode answers as HTTP. */
    bool playRawHostility(const httplib::Request& request, bool https, std::uint64_t id);
    /** Answers 200 with a body that goes on until the client leaves or the camera stops. */
    void playEndlessAnswer(httplib::Response& response, std::uint64_t id);

    mutable std::mutex m_mutex;
    std::condition_variable m_stopCondition;
    bool m_stopping = false;

    std::string m_login;
    std::string m_password;
    bool m_authenticationEnabled = true;
    ChallengeOptions m_challenge;
    std::string m_nonce;
    std::string m_opaque;

    std::map<GroupKey, Answer> m_answers;
    std::map<GroupKey, ParamList> m_groups;
    std::map<GroupKey, RecordKeys> m_recordKeys;
    std::map<RecordKey, ParamList> m_records;
    struct MarkedGroup
    {
        std::string marker;
        ParamList header;
        std::vector<ParamList> records;
        ParamList trailer;

        ParamList all() const;
        void update(const ParamList& update);
    };
    std::map<GroupKey, MarkedGroup> m_markedGroups;
    std::map<GroupKey, Answer> m_setRefusals;
    std::map<GroupKey, std::chrono::milliseconds> m_delays;
    std::map<GroupKey, bool> m_drops;
    std::set<GroupKey> m_droppedSets;
    std::map<GroupKey, int> m_closesAfterApplying;
    std::map<GroupKey, int> m_resets;
    std::map<GroupKey, int> m_doubledAnswers;
    std::map<GroupKey, std::chrono::milliseconds> m_trickles;
    size_t m_openAtOnce = 0;
    std::map<GroupKey, std::chrono::milliseconds> m_setDelays;
    std::string m_lineEnding = "\n";
    Answer m_defaultAnswer{"", 404};
    Fault m_nextDelay;
    Fault m_nextDrop;
    Hostility m_hostility = Hostility::none;
    bool m_closeAfterChallenge = false;
    bool m_oneAnswerPerConnection = false;
    Framing m_framing = Framing::contentLength;
    /** The socket inodes of the connections that have carried a request. */
    std::set<std::uint64_t> m_usedConnections;
    std::set<GroupKey> m_heldGroups;
    size_t m_heldAnswers = 0;
    /** Counts releaseAnswers() calls: a held answer waits for the next one. */
    size_t m_releases = 0;
    std::chrono::milliseconds m_stall{3000};

    std::vector<std::pair<std::uint64_t, RecordedRequest>> m_requests;
    std::uint64_t m_nextRequestId = 0;

    std::string m_tempDir;
    std::string m_certPath;
    std::string m_keyPath;
    std::unique_ptr<httplib::Server> m_httpServer;
    std::unique_ptr<httplib::SSLServer> m_httpsServer;
    std::thread m_httpThread;
    std::thread m_httpsThread;
    int m_httpPort = -1;
    int m_httpsPort = -1;
};

/**
 * Fields of an "Authorization: Digest ..." (or a WWW-Authenticate) value: username, realm,
 * nonce, uri, response, qop, nc, cnonce, opaque, algorithm... Quoted values are unquoted;
 * the scheme word is left out.
 */
std::map<std::string, std::string> parseDigestFields(const std::string& header);

/** MD5 of the bytes as 32 lower-case hexadecimal digits. */
std::string md5Hex(const std::string& text);

} // namespace test
