#!/usr/bin/env bash
# The install folder holds the plugin and every library it needs that a server machine may
# lack: copied alone to a clean directory, each library the plugin loads comes from the folder
# or is one of the C and C++ runtimes, OpenSSL 3 and zlib.
#   install_folder_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/clean"
cp -a "$work/prefix/veltrix_analytics_plugin" "$work/clean/"
folder="$work/clean/veltrix_analytics_plugin"
plugin="$folder/libveltrix_analytics_plugin.so"
[[ -f "$plugin" ]] || { echo "no plugin in the install folder"; exit 1; }

outside='^(linux-vdso\.so|ld-linux-x86-64\.so|libc\.so|libm\.so|libdl\.so|libpthread\.so|librt\.so|libstdc\+\+\.so|libgcc_s\.so|libssl\.so\.3|libcrypto\.so\.3|libz\.so)'
status=0
while read -r line; do
    name=${line%% *}
    if [[ "$line" == *"not found"* ]]; then
        echo "not found: $name"
        status=1
    elif [[ "$line" == *"=> $folder/"* ]]; then
        continue
    elif [[ "$(basename "$name")" =~ $outside ]]; then
        continue
    else
        echo "from outside the folder: $line"
        status=1
    fi
done < <(env -u LD_LIBRARY_PATH ldd "$plugin" | sed 's/^[[:space:]]*//')

if ((status == 0)); then
    echo "install folder: $(cd "$folder" && ls | tr '\n' ' ')"
    echo "every library resolves"
fi
exit $status
