# `cmake --install` puts the plugin into one folder, veltrix_analytics_plugin/ under the
# prefix, together with every library it needs that a server machine may lack. What stays
# outside is what every Linux server has: the C and C++ runtimes, OpenSSL 3 and zlib.
set(PLUGIN_INSTALL_DIR veltrix_analytics_plugin)

install(TARGETS veltrix_analytics_plugin
    RUNTIME_DEPENDENCY_SET veltrix_plugin_dependencies
    LIBRARY DESTINATION ${PLUGIN_INSTALL_DIR})

install(RUNTIME_DEPENDENCY_SET veltrix_plugin_dependencies
    DESTINATION ${PLUGIN_INSTALL_DIR}
    PRE_EXCLUDE_REGEXES
        "^ld-linux" "^linux-vdso" "^libc\\.so" "^libm\\.so" "^libdl\\.so" "^libpthread\\.so"
        "^librt\\.so" "^libstdc\\+\\+\\.so" "^libgcc_s\\.so" "^libssl\\.so\\.3"
        "^libcrypto\\.so\\.3" "^libz\\.so"
    POST_EXCLUDE_REGEXES "^/lib64/ld-linux")
