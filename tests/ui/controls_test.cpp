// The event rules of the controls, the same on every toolkit: what a user
// does raises the events, what the program sets raises only what the rules
// say.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ui/controls.h"
#include "ui/hand_over.h"
#include "ui/test_driver.h"

namespace velmora {
namespace {

using Events = std::vector<std::string>;

// Builds one form: a page control with two pages and a progress bar on the form itself. The first
// page holds a button, a list, two edits, a check box and an image. Handlers record each event by
// name in events.
class ControlEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // make takes the parent first, so pages and bar sit on the form and the other controls on
        // a tab sheet.
        pages = form.make<TPageControl>(form, "pages", Bounds{0, 0, 300, 300});
        TTabSheet& first = pages->addPage("first", u"一");
        TTabSheet& second = pages->addPage("second", u"二");
        button = form.make<TButton>(first, "button", u"ボタン", Bounds{5, 5, 80, 25});
        list = form.make<TListBox>(first, "list", Bounds{5, 35, 120, 100});
        edit = form.make<TEdit>(first, "edit", Bounds{130, 5, 80, 24});
        // digits uses a style under which typing keeps only digits, as
        // ControlsKeepWhatTheyAreGiven shows.
        digits = form.make<TEdit>(first, "digits", Bounds{130, 35, 80, 24}, EditStyle{false, false, true, true, {}});
        check = form.make<TCheckBox>(first, "check", u"チェック", Bounds{130, 65, 100, 17});
        image = form.make<TImage>(first, "image", Bounds{130, 90, 120, 100});
        bar = form.make<TProgressBar>(form, "bar", Bounds{0, 287, 300, 13});
        form.make<TButton>(second, "other", u"other", Bounds{5, 5, 80, 25});
        // The items are set before any handler is attached.
        list->setItems({u"a", u"b", u"c"});
        button->onClick = note("button click");
        list->onClick = note("list click");
        list->onDblClick = note("list double-click");
        edit->onChange = note("edit change");
        image->onClick = note("image click");
        pages->onChange = note("page change");
        bar->onChange = [this](int position) { events.push_back("bar " + std::to_string(position)); };
        form.show();
        // Messages from creating and showing the form are handled here, before any test acts.
        processMessages();
    }
    // The event name is captured by value, so the closure stays valid after note returns.
    std::function<void()> note(std::string event) {
        return [this, event] { events.push_back(event); };
    }

    // The caption and the 300 by 300 client size given here are checked in
    // ControlsKeepWhatTheyAreGiven.
    TForm form{"form", FormStyle{u"規則", {300, 300}, 8, true}};
    TPageControl* pages;
    TButton* button;
    TListBox* list;
    TEdit* edit;
    TEdit* digits;
    TCheckBox* check;
    TImage* image;
    TProgressBar* bar;
    // Names of the raised events, in order of arrival; each step clears it.
    Events events;
};

// The steps share state. Clicking item 1 selects b, Down moves to 2, Home to 0 and End to 2. Down
// on the last row then raises nothing. Typing "ab" raises one change per character, and setting a
// text raises a change only when the text differs.
TEST_F(ControlEvents, UserActionsRaiseEventsAndCodeOnlyWhereTheRulesSay) {
    const struct Step {
        const char* what;
        std::function<void()> act;
        Events expected;
    } steps[] = {
        {"click a button", [&] { drive::click(*button); }, {"button click"}},
        {"click an item", [&] { drive::clickItem(*list, 1); }, {"list click"}},
        {"arrow down", [&] { drive::pressKey(*list, drive::Key::Down); }, {"list click"}},
        {"Home", [&] { drive::pressKey(*list, drive::Key::Home); }, {"list click"}},
        {"End", [&] { drive::pressKey(*list, drive::Key::End); }, {"list click"}},
        {"arrow down on the last row", [&] { drive::pressKey(*list, drive::Key::Down); }, {}},
        {"double-click an item", [&] { drive::doubleClickItem(*list, 0); }, {"list double-click"}},
        {"select a row from code", [&] { list->setItemIndex(2); }, {}},
        {"type", [&] { drive::typeText(*edit, u"ab"); }, {"edit change", "edit change"}},
        {"set a text", [&] { edit->setText(u"x"); }, {"edit change"}},
        {"set the same text", [&] { edit->setText(u"x"); }, {}},
        {"check from code", [&] { check->setChecked(false); }, {}},
        {"click an image", [&] { drive::click(*image); }, {"image click"}},
        {"click a tab", [&] { drive::selectTab(*pages, 1); }, {"page change"}},
        {"change the page from code", [&] { pages->setActivePageIndex(0); }, {"page change"}},
        {"move the bar", [&] { bar->setPosition(50); }, {"bar 50"}},
    };
    // Steps run in array order, so each one depends on the state the earlier ones left.
    for (const Step& step : steps) {
        events.clear();
        step.act();
        // Events delivered through the message queue are handled before the comparison.
        processMessages();
        EXPECT_EQ(events, step.expected) << step.what;
    }
}

TEST_F(ControlEvents, ControlsKeepWhatTheyAreGiven) {
    // A list starts with no selection, -1.
    EXPECT_EQ(list->itemIndex(), -1);
    list->setItemIndex(1);
    EXPECT_EQ(list->selectedText(), u"b");
    EXPECT_EQ(list->indexOf(u"c"), 2);
    // indexOf matches exactly, so "C" does not find "c".
    EXPECT_EQ(list->indexOf(u"C"), -1);
    list->setItemIndex(-1);
    // With no selection, selectedText gives a result that tests false.
    EXPECT_FALSE(list->selectedText());
    list->addItem(u"ドア");
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(3), u"ドア");

    // The letter and the space are dropped from what is typed into digits.
    drive::typeText(*digits, u"1x2 3");
    EXPECT_EQ(digits->text(), u"123");
    // A user click toggles the box, which starts unchecked.
    drive::click(*check);
    EXPECT_TRUE(check->checked());

    Canvas picture(120, 100);
    picture.setPixel(1, 2, 0xFFFFFF);
    image->setPicture(picture);
    ASSERT_TRUE(image->picture());
    EXPECT_EQ(image->picture()->pixel(1, 2), 0xFFFFFFu);
    image->clearPicture();
    EXPECT_FALSE(image->picture());

    bar->setMaximum(200);
    bar->setPosition(150);
    EXPECT_EQ(bar->maximum(), 200);
    EXPECT_EQ(bar->position(), 150);
    EXPECT_EQ(form.caption(), u"規則");
    // The extra parentheses keep the commas of the brace list out of the macro arguments.
    EXPECT_EQ(form.clientSize(), (Extent{300, 300}));
    EXPECT_EQ(button->bounds(), (Bounds{5, 5, 80, 25}));
}

// Tab moves the focus between the controls that take a tab stop.
TEST_F(ControlEvents, TabMovesTheFocus) {
    button->setFocus();
    processMessages();
    EXPECT_EQ(drive::focusedControl(form), button);
    drive::pressKey(*button, drive::Key::Tab);
    processMessages();
    TControl* next = drive::focusedControl(form);
    EXPECT_NE(next, button);
    EXPECT_NE(next, nullptr);
    // Moving the focus raises none of the noted events.
    EXPECT_TRUE(events.empty());
}

}  // namespace
// A second start on the same folder asks the running window forward: the
// window listening under the key comes back from the task bar; no window
// listens under another key.
TEST(WindowHandOver, ARequestUnderTheKeyBringsTheWindowForward) {
    TForm form("HandOver", FormStyle{u"hand over", {200, 100}, 8, false});
    form.show();
    // Minimizing first is what lets the test see the request bring the window back.
    form.minimize();
    const std::string key = "velmora-test-hand-over-" + std::to_string(std::rand());
    const WindowHandOver handOver(form, key);
    std::atomic<int> answered{-1};
    // The request runs on a second thread while this thread keeps handling messages, for at most
    // 400 rounds of 10 ms, about four seconds.
    std::thread second([&] { answered = askWindowForward(key) ? 1 : 0; });
    for (int i = 0; i < 400 && answered < 0; ++i) {
        processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    second.join();
    EXPECT_EQ(answered, 1);
    // One more round of messages handles anything the request left queued before minimized is
    // read.
    processMessages();
    EXPECT_FALSE(form.minimized());
    // No window listens under another key, so that request returns false.
    EXPECT_FALSE(askWindowForward(key + "-other"));
}

}  // namespace velmora
