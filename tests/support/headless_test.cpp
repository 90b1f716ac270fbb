// headless_test.cpp: the headless fixture.
#include "support/headless_test.h"

#include "support/message_recorder.h"

void HeadlessTest::SetUp()
{
    headless_ = &platform::StartHeadless();
    headless_->set_failure_handler([](const std::string& text) { ADD_FAILURE() << "headless: " << text; });
    MessageLog::instance().clear();
}

void HeadlessTest::TearDown()
{
    // A derived fixture that skipped before calling SetUp started nothing.
    if (!headless_)
        return;
    // Windows left open are destroyed here, with the failure handler gone, so
    // the next test starts clean.
    headless_->set_failure_handler(nullptr);
    platform::StartHeadless();
    MessageLog::instance().clear();
}
