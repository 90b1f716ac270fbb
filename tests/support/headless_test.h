// headless_test.h: a fixture that starts each test on a fresh headless
// window kernel, where whatever the backend reports as a failure (an
// unexpected modal window, a loop that would wait for ever) fails the test.
#pragma once

#include "platform/headless.h"

#include <gtest/gtest.h>

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    platform::HeadlessBackend& headless() { return *headless_; }
    // A fresh start inside a test: the fixture keeps the new backend.
    void RestartHeadless() { SetUp(); }

private:
    platform::HeadlessBackend* headless_ = nullptr;
};
