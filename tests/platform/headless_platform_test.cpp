/*
 * Exercises HeadlessPlatform, which keeps a frame with its menu, document windows, message boxes,
 * a task queue and a clock in memory; the client doubles here record what reaches them. A frame
 * made from a FrameDesc gets a menu tree addressed by command id, and choose_menu passes only
 * enabled items on to the frame's command, except CM_TILECHILDREN, which the document area
 * handles. Closing asks can_close of the frame or documents first and destroys the frame once.
 * Message boxes take queued answers first, then an on_box handler, then their default button.
 * Posted tasks run on the pump they are scheduled for, and nested pumps count toward that.
 */
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::platform::headless {
namespace {

// Counts each callback so the tests can check how often the platform asks to close, destroys or
// redraws; can_close answers with allow_close.
struct RecordingFrame : FrameClient {
  std::vector<int> commands;
  std::vector<std::uint16_t> messages;
  bool allow_close = true;
  int close_asked = 0;
  int destroyed_calls = 0;
  int result_redraws = 0;
  void command(int id) override { commands.push_back(id); }
  void message(std::uint16_t msg, std::uintptr_t, std::intptr_t) override {
    messages.push_back(msg);
  }
  bool can_close() override {
    ++close_asked;
    return allow_close;
  }
  void destroyed() override { ++destroyed_calls; }
  void redraw_results() override { ++result_redraws; }
};

// Paints one text and one inverted rectangle, which the paint test expects as exactly two recorded
// operations.
struct LinesDocument : DocumentClient {
  bool allow_close = true;
  std::vector<std::uint16_t> messages;
  void paint(Canvas& c) override {
    c.text_out(8, 0, "x. = a*x");
    c.invert_rect(0, 16, 100, 32);
  }
  bool can_close() override { return allow_close; }
  void message(std::uint16_t msg, std::uintptr_t, std::intptr_t) override {
    messages.push_back(msg);
  }
};

FrameDesc small_frame() {
  FrameDesc desc;
  desc.title = "Frame";
  // An item with id 0 is a separator and carries no text.
  desc.menu = {{"&File", {{11, "&Open"}, {0, ""}, {12, "E&xit"}}},
               {"&Window", {{CM_TILECHILDREN, "&Arrange"}}}};
  desc.x = 20;
  desc.y = 20;
  desc.w = 600;
  desc.h = 450;
  return desc;
}

TEST(HeadlessPlatform, MenuItemsAreAddressedByCommandId) {
  HeadlessPlatform hp;
  RecordingFrame frame;
  ASSERT_TRUE(hp.create_frame(small_frame(), frame));
  EXPECT_TRUE(hp.item_enabled(11));
  hp.enable_menu_item(11, false);
  hp.check_menu_item(12, true);
  EXPECT_FALSE(hp.item_enabled(11));
  EXPECT_TRUE(hp.item_checked(12));
  EXPECT_EQ(hp.menu_item_text(12), "E&xit");
  // An unknown id gives an empty text, and the setters ignore it.
  EXPECT_EQ(hp.menu_item_text(99), "");
  hp.enable_menu_item(99, false);  // no such item: nothing happens
  EXPECT_FALSE(hp.menu_item(99).has_value());

  // Arguments are popup index, id and text; with id 0 the text is dropped and a separator is
  // added, so File grows from three items to five, the new separator at index 3.
  hp.append_menu_item(0, 0, "ignored");
  hp.append_menu_item(0, 208, "c:\\models\\pred.mod");
  const auto& file = hp.menu_popups()[0].items;
  ASSERT_EQ(file.size(), 5u);
  EXPECT_EQ(file[3].id, 0);
  EXPECT_EQ(file[3].text, "");
  EXPECT_EQ(hp.menu_item_text(208), "c:\\models\\pred.mod");
  hp.delete_menu_item(208);
  EXPECT_FALSE(hp.menu_item(208).has_value());
}

// A popup with a submenu of three radio items (group 1) and a plain checked item.
FrameDesc radio_frame() {
  FrameDesc desc;
  desc.title = "t";
  desc.menu = {
      {"&Run",
       {{30, "&Kind", {{31, "&A", {}, 1}, {32, "&B", {}, 1}, {33, "&C", {}, 1}}}, {40, "&Plain"}}}};
  return desc;
}

TEST(HeadlessPlatform, RadioItemsOfASubmenuUncheckOnlyTheirGroup) {
  HeadlessPlatform hp;
  RecordingFrame frame;
  ASSERT_TRUE(hp.create_frame(radio_frame(), frame));
  ASSERT_EQ(hp.menu_popups()[0].items[0].items.size(), 3u);
  EXPECT_EQ(hp.menu_item_text(32), "&B");
  // Checking a radio item clears only the other members of its group: 33 clears 31, while the
  // plain item 40 stays checked.
  hp.check_menu_item(40, true);
  hp.check_menu_item(31, true);
  hp.check_menu_item(33, true);
  EXPECT_FALSE(hp.item_checked(31));
  EXPECT_TRUE(hp.item_checked(33));
  EXPECT_TRUE(hp.item_checked(40));  // not of the group
  hp.check_menu_item(33, false);
  EXPECT_FALSE(hp.item_checked(33));
  hp.delete_menu_item(32);
  EXPECT_FALSE(hp.menu_item(32).has_value());
  EXPECT_EQ(hp.menu_popups()[0].items[0].items.size(), 2u);
}

TEST(HeadlessPlatform, AGrayedSubmenuKeepsItsItemsFromTheFrame) {
  HeadlessPlatform hp;
  RecordingFrame frame;
  hp.create_frame(radio_frame(), frame);
  EXPECT_FALSE(hp.choose_menu(30));  // opens the submenu, commands nothing
  EXPECT_TRUE(hp.choose_menu(32));
  // Graying the submenu item stops its children reaching the frame but leaves their own enabled
  // flags alone.
  hp.enable_menu_item(30, false);
  EXPECT_FALSE(hp.choose_menu(31));
  EXPECT_TRUE(hp.item_enabled(31));  // its own state stays
  hp.enable_menu_item(30, true);
  hp.enable_menu_item(33, false);
  EXPECT_FALSE(hp.choose_menu(33));
  EXPECT_TRUE(hp.choose_menu(31));
  // Only 32 and 31 got through; the submenu item itself, the grayed 31 and the disabled 33 sent
  // nothing.
  EXPECT_EQ(frame.commands, (std::vector<int>{32, 31}));
}

TEST(HeadlessPlatform, OnlyEnabledItemsReachTheFrame) {
  HeadlessPlatform hp;
  RecordingFrame frame;
  hp.create_frame(small_frame(), frame);
  EXPECT_TRUE(hp.choose_menu(11));
  hp.enable_menu_item(11, false);
  EXPECT_FALSE(hp.choose_menu(11));
  EXPECT_FALSE(hp.choose_menu(77));
  EXPECT_TRUE(hp.choose_menu(CM_TILECHILDREN));  // the document area acts on it itself
  EXPECT_EQ(frame.commands, std::vector<int>{11});
}

TEST(HeadlessPlatform, ClosingAsksTheFrameAndDestroysItOnce) {
  HeadlessPlatform hp;
  RecordingFrame frame;
  LinesDocument doc;
  hp.create_frame(small_frame(), frame);
  hp.open_document(DocumentDesc{"Equations", "", 0, 0, 200, 100, ShowState::NORMAL}, doc);
  frame.allow_close = false;
  // The frame refuses, so the frame and its document both stay.
  hp.user_closes_frame();
  EXPECT_TRUE(hp.frame_open());
  EXPECT_EQ(frame.destroyed_calls, 0);
  frame.allow_close = true;
  // can_close is asked a second time and now agrees; the frame is destroyed once and its documents
  // go with it.
  hp.close_window(hp.frame_window());
  EXPECT_FALSE(hp.frame_open());
  EXPECT_EQ(frame.destroyed_calls, 1);
  EXPECT_TRUE(hp.documents().empty());
  hp.user_closes_frame();  // already gone
  // Two asks, not three: a frame that is already closed is not asked again.
  EXPECT_EQ(frame.close_asked, 2);
}

TEST(HeadlessPlatform, DocumentWindowsPaintScrollAndClose) {
  HeadlessPlatform hp;
  RecordingFrame frame;
  LinesDocument doc;
  hp.create_frame(small_frame(), frame);
  const WindowId id = hp.open_document({"Equations", "", 5, 6, 200, 100, ShowState::ICONIC}, doc);
  EXPECT_EQ(hp.title(id), "Equations");
  EXPECT_EQ(hp.placement(id).show, ShowState::ICONIC);
  // paint returns the operations the client recorded while painting, in call order.
  RecordingCanvas painted = hp.paint(id);
  ASSERT_EQ(painted.ops().size(), 2u);
  EXPECT_EQ(painted.ops()[0].text, "x. = a*x");
  EXPECT_EQ(painted.count(DrawKind::INVERT), 1);

  // The third argument bounds the x position, so 50 is clamped to 10 and -3 is raised to 0.
  hp.set_scroller(id, 8, 16, 10, 4);
  hp.scroll_to(id, 50, -3);
  EXPECT_EQ(hp.scroll_position(id).x, 10);
  EXPECT_EQ(hp.scroll_position(id).y, 0);
  hp.set_scroller(id, 8, 16, 3, 4);  // a shorter range pulls the position back
  EXPECT_EQ(hp.scroll_position(id).x, 3);

  doc.allow_close = false;
  // Each document is asked, and one that refuses is left open.
  hp.close_all_documents();
  EXPECT_NE(hp.document(id), nullptr);
  doc.allow_close = true;
  hp.close_window(id);
  EXPECT_EQ(hp.document(id), nullptr);
}

TEST(HeadlessPlatform, RegisteredMessagesAreStableNumbersDeliveredToTheirWindow) {
  HeadlessPlatform hp;
  RecordingFrame frame;
  LinesDocument doc;
  hp.create_frame(small_frame(), frame);
  const WindowId id = hp.open_document({"Results", "", 0, 0, 10, 10, ShowState::NORMAL}, doc);
  // The same name gives the same number and different names give different numbers; the asserts
  // expect Start's number to be at or above 0xC000.
  const std::uint16_t start = hp.register_message("Start");
  const std::uint16_t stop = hp.register_message("QuickStop");
  EXPECT_NE(start, stop);
  EXPECT_EQ(hp.register_message("Start"), start);
  EXPECT_GE(start, 0xC000);
  // Here the broadcast reaches the frame but not the document, while send_message reaches only the
  // window it names.
  hp.broadcast_message(start, 0, 0);
  hp.send_message(id, stop, 0, 0);
  hp.send_message(hp.frame_window(), stop, 0, 0);
  EXPECT_EQ(frame.messages, (std::vector<std::uint16_t>{start, stop}));
  EXPECT_EQ(doc.messages, std::vector<std::uint16_t>{stop});
}

TEST(HeadlessPlatform, MessageBoxesAreRecordedAndAnswered) {
  HeadlessPlatform hp;
  // A queued answer is used before the handler, one per box.
  hp.answer_box(MessageAnswer::NO);
  std::string seen_while_open;
  // The handler sees the record while the box is open, answers the next box and is then used up,
  // so the third box falls back to its default.
  hp.on_box([&](const MessageRecord& box) {
    seen_while_open = box.text;
    return MessageAnswer::CANCEL;
  });
  EXPECT_EQ(
      hp.show_message_box("Save?", "Zorvek", MessageIcon::QUESTION, MessageButtons::YES_NO_CANCEL),
      MessageAnswer::NO);
  EXPECT_EQ(
      hp.show_message_box("Again?", "Zorvek", MessageIcon::QUESTION, MessageButtons::YES_NO_CANCEL),
      MessageAnswer::CANCEL);
  EXPECT_EQ(seen_while_open, "Again?");
  // Unscripted boxes get their default button.
  EXPECT_EQ(hp.show_message_box("Once more?", "Zorvek", MessageIcon::QUESTION,
                                MessageButtons::YES_NO_CANCEL),
            MessageAnswer::YES);
  EXPECT_EQ(hp.show_message_box("Note", "Simulation", MessageIcon::EXCLAMATION, MessageButtons::OK),
            MessageAnswer::OK);
  ASSERT_EQ(hp.message_boxes().size(), 4u);
  EXPECT_EQ(hp.message_boxes()[3].caption, "Simulation");
  EXPECT_EQ(hp.message_boxes()[3].icon, MessageIcon::EXCLAMATION);
  // Each record keeps the answer it was given.
  EXPECT_EQ(hp.message_boxes()[0].answer, MessageAnswer::NO);
}

TEST(HeadlessPlatform, HostMessageBoxShowsTheLevelAsItsIcon) {
  HeadlessPlatform hp;
  Host& host = hp;
  // The level sets the icon: SEVERE becomes STOP and INFO becomes INFORMATION, always with an OK
  // button; the call returns true unless the answer is NONE.
  EXPECT_TRUE(host.message_box("Zorvek", "Division by zero", SEVERE));
  EXPECT_TRUE(host.message_box("Zorvek", "Simulation ended", INFO));
  ASSERT_EQ(hp.message_boxes().size(), 2u);
  EXPECT_EQ(hp.message_boxes()[0].icon, MessageIcon::STOP);
  EXPECT_EQ(hp.message_boxes()[0].caption, "Zorvek");
  EXPECT_EQ(hp.message_boxes()[0].text, "Division by zero");
  EXPECT_EQ(hp.message_boxes()[0].buttons, MessageButtons::OK);
  EXPECT_EQ(hp.message_boxes()[1].icon, MessageIcon::INFORMATION);
  hp.answer_box(MessageAnswer::NONE);  // the window system could not show it
  EXPECT_FALSE(host.message_box("Zorvek", "x", INFO));
}

TEST(HeadlessPlatform, PostedTasksRunAtTheirPumpAlsoInsideNestedPumps) {
  HeadlessPlatform hp;
  std::vector<std::string> order;
  // The second argument is how many pumps to wait: 2 runs the task on the third pump, and without
  // it a task runs on the next pump.
  hp.post([&] { order.push_back("third pump"); }, 2);
  hp.post([&] {
    order.push_back("first pump");
    hp.post([&] { order.push_back("posted by first"); });
    hp.pump_messages();  // a run that pumps from inside a handler
  });
  hp.pump_messages();
  // The nested pump was the second pump and ran the task posted by the first, so the task
  // scheduled for the third pump has not run yet.
  EXPECT_EQ(order, (std::vector<std::string>{"first pump", "posted by first"}));
  hp.pump_messages();
  EXPECT_EQ(order.back(), "third pump");
  // The outer call, the one inside the task and the last call make three pumps.
  EXPECT_EQ(hp.pumps(), 3);
}

TEST(HeadlessPlatform, MessageLoopRunsPostedWorkUntilTheFrameCloses) {
  HeadlessPlatform hp;
  RecordingFrame frame;
  hp.create_frame(small_frame(), frame);
  int after_close = 0;
  // The menu task runs on the first pump and the close on the second; the loop returns 0 once the
  // frame is gone, so the task five pumps out never runs.
  hp.post([&] { hp.choose_menu(11); });
  hp.post([&] { hp.user_closes_frame(); }, 1);
  hp.post([&] { ++after_close; }, 5);
  EXPECT_EQ(hp.run_message_loop(), 0);
  EXPECT_EQ(frame.commands, std::vector<int>{11});
  EXPECT_FALSE(hp.frame_open());
  EXPECT_EQ(after_close, 0);
}

TEST(HeadlessPlatform, ClockClipboardCursorHelpAndBeep) {
  HeadlessPlatform hp;
  RecordingFrame frame;
  hp.create_frame(small_frame(), frame);
  // delay and advance_clock both move the tick count by their argument: 1400 + 5 = 1405.
  const std::uint32_t t0 = hp.tick_count();
  hp.delay(1400);
  hp.advance_clock(5);
  EXPECT_EQ(hp.tick_count() - t0, 1405u);

  EXPECT_TRUE(hp.set_clipboard_text("x\t1\r\n"));
  EXPECT_EQ(hp.clipboard_text(), "x\t1\r\n");

  hp.set_cursor(CursorShape::HOURGLASS);
  EXPECT_EQ(hp.cursor(), CursorShape::HOURGLASS);

  EXPECT_TRUE(hp.show_help("/usr/share/zorvek/help/index.html"));
  // With help marked unavailable, show_help fails and records nothing.
  hp.set_help_available(false);
  EXPECT_FALSE(hp.show_help("/elsewhere"));
  EXPECT_EQ(hp.help_shown(), std::vector<std::string>{"/usr/share/zorvek/help/index.html"});

  hp.beep();
  // The platform's redraw_results is passed on to the frame client's.
  hp.redraw_results();
  EXPECT_EQ(hp.beeps(), 1);
  EXPECT_EQ(frame.result_redraws, 1);
}

}  // namespace
}  // namespace zv::platform::headless
