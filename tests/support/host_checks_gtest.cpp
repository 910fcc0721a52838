// Linked into every test binary: what the test host finds wrong with the plugin's references
// fails the test that was running.

#include <gtest/gtest.h>

#include "test_host.h"

namespace {

const bool kInstalled =
    []
    {
        test::setHostCheckHandler(
            [](const std::string& problem) { ADD_FAILURE() << "test host: " << problem; });
        return true;
    }();

} // namespace
