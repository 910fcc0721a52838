# The server's plugin SDK, compiled into whatever links `nx_sdk` as the SDK's distribution
# asks: its helper sources and nx_kit, with the export attribute of the library's C entry
# points and nx_kit compiled in (so not exported). NX_SDK_DIR names the SDK's root (the folder
# holding src/ and nx_kit/); unset, the project's own stand-in in sdk/ is used, which is laid
# out the same way and built the same way.
set(NX_SDK_DIR "" CACHE PATH
    "Root of the server's plugin SDK (holding src/ and nx_kit/); empty for the project's sdk/")

if(NX_SDK_DIR)
    get_filename_component(NX_SDK_ROOT "${NX_SDK_DIR}" ABSOLUTE)
else()
    set(NX_SDK_ROOT "${PROJECT_SOURCE_DIR}/sdk")
endif()

foreach(required src/nx/sdk/helpers/lib_context.cpp src/nx_sdk_version.inc
    nx_kit/src/nx/kit/debug.cpp)
    if(NOT EXISTS "${NX_SDK_ROOT}/${required}")
        message(FATAL_ERROR "NX_SDK_DIR=${NX_SDK_ROOT} is not a plugin SDK: no ${required}")
    endif()
endforeach()
# The project's own stand-in, named by any path: a few tests check what only the stand-in does.
get_filename_component(nx_sdk_real_root "${NX_SDK_ROOT}" REALPATH)
get_filename_component(nx_sdk_stand_in_root "${PROJECT_SOURCE_DIR}/sdk" REALPATH)
if(nx_sdk_real_root STREQUAL nx_sdk_stand_in_root)
    set(NX_SDK_IS_STAND_IN ON)
    message(STATUS "Plugin SDK: ${NX_SDK_ROOT} (the project's own stand-in)")
else()
    set(NX_SDK_IS_STAND_IN OFF)
    message(STATUS "Plugin SDK: ${NX_SDK_ROOT}")
endif()

file(GLOB NX_SDK_SOURCES CONFIGURE_DEPENDS
    "${NX_SDK_ROOT}/src/nx/sdk/helpers/*.cpp"
    "${NX_SDK_ROOT}/src/nx/sdk/analytics/helpers/*.cpp")
# json11.cpp is not compiled on its own: json.cpp includes it.
list(APPEND NX_SDK_SOURCES
    "${NX_SDK_ROOT}/nx_kit/src/nx/kit/debug.cpp"
    "${NX_SDK_ROOT}/nx_kit/src/nx/kit/utils.cpp"
    "${NX_SDK_ROOT}/nx_kit/src/nx/kit/ini_config.cpp"
    "${NX_SDK_ROOT}/nx_kit/src/nx/kit/json.cpp")

add_library(nx_sdk STATIC ${NX_SDK_SOURCES})
target_include_directories(nx_sdk SYSTEM PUBLIC
    "${NX_SDK_ROOT}/src" "${NX_SDK_ROOT}/nx_kit/src")
target_compile_definitions(nx_sdk PUBLIC
    "NX_PLUGIN_API=__attribute__((visibility(\"default\")))"
    "NX_KIT_API=")
# A failed assertion of the SDK's own code ends the process unless NDEBUG is set: inside a
# server that must never happen, whatever the build type.
target_compile_definitions(nx_sdk PRIVATE NDEBUG)
# Another SDK's sources need not build free of warnings: they are shown, not fatal.
target_compile_options(nx_sdk PRIVATE -Wno-error)
target_link_libraries(nx_sdk PUBLIC Threads::Threads)
set_target_properties(nx_sdk PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
