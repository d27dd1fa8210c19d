#include "framework/message/Changeable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(ChangeableTest, StartsWithTheDefaultOrTheGivenValue) {
    EXPECT_EQ(Changeable<int>().Value(), 0);
    EXPECT_EQ(Changeable<std::string>().Value(), "");
    EXPECT_EQ(Changeable<int>(7).Value(), 7);
}

TEST(ChangeableTest, RegistCallsAtOnceOnlyWhenAsked) {
    Changeable<int> level(3);
    std::vector<int> now;
    std::vector<int> later;
    level.Regist([&now](const int& v) { now.push_back(v); });
    level.Regist([&later](const int& v) { later.push_back(v); }, false);
    EXPECT_EQ(now, (std::vector<int>{3}));
    EXPECT_TRUE(later.empty());

    level.SetValue(4);
    EXPECT_EQ(now, (std::vector<int>{3, 4}));
    EXPECT_EQ(later, (std::vector<int>{4}));
}

TEST(ChangeableTest, OnlyChangesNotify) {
    Changeable<std::string> name("a");
    std::vector<std::string> heard;
    name.Regist([&heard](const std::string& v) { heard.push_back(v); }, false);
    name.SetValue("b");
    name.SetValue("b");
    name.SetValue("a");
    name.SetValue("a");
    EXPECT_EQ(heard, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(name.Value(), "a");
}

TEST(ChangeableTest, ListenersSeeThePreviousValueWhileCalled) {
    Changeable<int> money(10);
    std::vector<std::string> log;
    money.Regist(
        [&](const int& v) {
            log.push_back("first " + std::to_string(v) + " was " + std::to_string(money.Value()));
        },
        false);
    money.Regist(
        [&](const int& v) {
            log.push_back("second " + std::to_string(v) + " was " + std::to_string(money.Value()));
        },
        false);
    money.SetValue(25);
    EXPECT_EQ(log, (std::vector<std::string>{"first 25 was 10", "second 25 was 10"}));
    EXPECT_EQ(money.Value(), 25);
}

TEST(ChangeableTest, RemoveTakesTheLastRegistrationAndClearTakesAll) {
    Changeable<int> value;
    std::vector<std::string> log;
    const Changeable<int>::Action a = [&log](const int&) { log.push_back("a"); };
    const Changeable<int>::Action b = [&log](const int&) { log.push_back("b"); };
    value.Regist(a, false);
    value.Regist(b, false);
    value.Regist(a, false);
    value.Remove(a);
    value.SetValue(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    value.Clear();
    log.clear();
    value.SetValue(2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(value.Value(), 2);
}

TEST(ChangeableTest, AnEmptyListenerIsIgnored) {
    Changeable<int> value(1);
    value.Regist(Changeable<int>::Action());
    EXPECT_NO_THROW(value.SetValue(2));
    EXPECT_EQ(value.Value(), 2);
}

TEST(ChangeableTest, AFailingListenerLeavesTheValueUnchanged) {
    Changeable<int> value(1);
    bool laterCalled = false;
    value.Regist([](const int&) { throw std::runtime_error("no"); }, false);
    value.Regist([&laterCalled](const int&) { laterCalled = true; }, false);
    EXPECT_THROW(value.SetValue(2), std::runtime_error);
    EXPECT_EQ(value.Value(), 1);
    EXPECT_FALSE(laterCalled);
}

TEST(ChangeableTest, AListenerMayWriteTheValueItWasGiven) {
    Changeable<std::string> text("old");
    std::string given;
    text.Regist([&](const std::string& v) {
        given = v;
        if (v == "old") text.SetValue("new");
    });
    EXPECT_EQ(given, "old");
    EXPECT_EQ(text.Value(), "new");
}

}  // namespace
