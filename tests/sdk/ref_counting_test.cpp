/*
 * Checks how reference counts move when objects are created, shared, handed over and released
 * through the SDK's pointer helpers, and what a Result holds on success and on failure. A tiny
 * interface with one implementation serves as the probe; its destructor raises a global counter,
 * which the counting tests set to zero before they start. Counts are compared after the single
 * steps, so a lost or surplus reference shows where it arises.
 */
#include <gtest/gtest.h>

#include <nx/sdk/helpers/error.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/i_string.h>
#include <nx/sdk/interface.h>
#include <nx/sdk/ptr.h>
#include <nx/sdk/result.h>

namespace {

class IShape: public nx::sdk::Interface<IShape>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::test::IShape"); }

    virtual int sides() const = 0;
};

int g_destroyed = 0;

class Square: public nx::sdk::RefCountable<IShape>
{
public:
    ~Square() override { ++g_destroyed; }
    int sides() const override { return 4; }
};

} // namespace

TEST(RefCounting, NewObjectStartsAtOneAndDeletesItselfAtZero)
{
    g_destroyed = 0;
    auto* square = new Square();
    EXPECT_EQ(square->refCountThreadUnsafe(), 1);
    EXPECT_EQ(square->addRef(), 2);
    EXPECT_EQ(square->releaseRef(), 1);
    EXPECT_EQ(g_destroyed, 0);
    // The object deletes itself in this call, so from here on square must not be used; the global
    // counter is what is left to read.
    EXPECT_EQ(square->releaseRef(), 0);
    EXPECT_EQ(g_destroyed, 1);
}

TEST(RefCounting, PtrAdoptsSharesHandsOverAndConverts)
{
    using nx::sdk::Ptr;
    g_destroyed = 0;
    {
        const Ptr<Square> square = nx::sdk::makePtr<Square>(); //< Adopted, not added to.
        EXPECT_EQ(square->refCountThreadUnsafe(), 1);

        Ptr<IShape> shape = square; //< Derived to base shares.
        EXPECT_EQ(square->refCountThreadUnsafe(), 2);

        Ptr<const IShape> constShape = shape; //< Const pointees count too.
        EXPECT_EQ(constShape->refCountThreadUnsafe(), 3);
        EXPECT_EQ(constShape->sides(), 4);

        Ptr<IShape> moved = std::move(shape);
        EXPECT_FALSE(shape);
        EXPECT_EQ(square->refCountThreadUnsafe(), 3);

        IShape* handedOver = moved.releasePtr(); //< The reference goes with the raw pointer.
        EXPECT_FALSE(moved);
        EXPECT_EQ(square->refCountThreadUnsafe(), 3);
        // Takes back the reference that moved gave up, without adding one. Otherwise nobody would
        // release it and the destructor would not run.
        const Ptr<IShape> readopted(handedOver);

        const Ptr<IShape> shared = nx::sdk::shareToPtr(handedOver);
        EXPECT_EQ(square->refCountThreadUnsafe(), 4);
        EXPECT_TRUE(shared == readopted);
    }
    // Leaving the block released square, constShape, readopted and shared: 4 down to 0, with one
    // destruction.
    EXPECT_EQ(g_destroyed, 1);
}

TEST(RefCounting, ResultHoldsAValueOrAnError)
{
    const nx::sdk::Result<int> value(42);
    EXPECT_TRUE(value.isOk());
    EXPECT_EQ(value.value(), 42);

    const nx::sdk::Result<int> failure =
        nx::sdk::error(nx::sdk::ErrorCode::internalError, "no engine");
    EXPECT_FALSE(failure.isOk());
    // Compared as a number, so giving the enumerator another value fails here.
    EXPECT_EQ((int) failure.error().errorCode(), -1000);
    // The message of a failure is the receiver's to release.
    const nx::sdk::Ptr<const nx::sdk::IString> message(failure.error().errorMessage());
    ASSERT_TRUE(message);
    EXPECT_STREQ(message->str(), "no engine");

    const nx::sdk::Result<void> done;
    EXPECT_TRUE(done.isOk());
    const nx::sdk::Result<void> notDone = nx::sdk::error(nx::sdk::ErrorCode::otherError, "x");
    EXPECT_FALSE(notDone.isOk());
    const nx::sdk::Ptr<const nx::sdk::IString> notDoneMessage(notDone.error().errorMessage());

    const nx::sdk::Result<IShape*> noPointer;
    EXPECT_TRUE(noPointer.isOk());
    EXPECT_EQ(noPointer.value(), nullptr);
}
