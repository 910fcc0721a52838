// Whether the tests are built on the project's own SDK stand-in (sdk/) or on another SDK, such as
// the server's: the few checks of what only the stand-in does run only on it; every other test
// holds for both.
#pragma once

#include <gtest/gtest.h>

#if !defined(NX_SDK_IS_STAND_IN)
    #error "Test binaries are built with NX_SDK_IS_STAND_IN: 1 on the project's own sdk/, else 0."
#endif

/** Ends the running test as skipped unless the SDK is the project's own stand-in. */
#define SKIP_UNLESS_SDK_IS_STAND_IN() \
    do \
    { \
        if (!NX_SDK_IS_STAND_IN) \
            GTEST_SKIP() << "Checks what only the project's own SDK stand-in does."; \
    } while (false)
