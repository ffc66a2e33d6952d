// The setup dialog's handler without a window system: a recording dialog and
// the fake music layer stand in for FLTK and the sound library.
#include "app/setup_dialog_handler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/fakes/fake_music.h"

namespace {

// Records every call the handler makes on the window, so a test can read back the focus, list,
// selection, checks, messages, ends and quits.
class FakeDialog final : public SetupDialogWindow {
 public:
  void focus_dialog() override { focused = true; }
  void add_device(const char* name) override { devices.emplace_back(name); }
  void select_device(int index) override {
    // An index outside the list leaves nothing selected: with three entries, select_device(3)
    // gives -1, and so does any negative index.
    selection = index >= 0 && index < static_cast<int>(devices.size()) ? index : -1;
  }
  int selected_device() const override { return selection; }
  void set_checked(int32_t id, bool checked) override { checks[id] = checked; }
  bool is_checked(int32_t id) const override {
    const auto it = checks.find(id);
    // A check box never set reads as unchecked.
    return it != checks.end() && it->second;
  }
  void show_message(const char* text, const char* caption) override {
    messages.push_back(std::string(caption) + ": " + text);
  }
  void end_dialog() override { ++ended; }
  // Hands on a Cancel pressed while the handler was busy, once only, and counts every time the
  // handler asks; a second call in the same press sees false.
  bool cancel_pressed_meanwhile() override {
    ++waiting_input_taken;
    const bool pressed = cancel_waiting;
    cancel_waiting = false;
    return pressed;
  }
  void post_quit(int code) override { quits.push_back(code); }

  // The automatic radio buttons uncheck one another when clicked.
  void click_radio(int32_t id) {
    // Checking one radio button unchecks the other two, so at most one of the three is ever
    // checked.
    for (int32_t r : {control_res_640x480, control_res_800x600, control_res_1024x768}) {
      checks[r] = r == id;
    }
  }

  bool focused = false;
  std::vector<std::string> devices;
  int selection = -1;
  std::map<int32_t, bool> checks;
  std::vector<std::string> messages;
  int ended = 0;
  std::vector<int> quits;
  bool cancel_waiting = false;  // a Cancel pressed while the handler is busy
  int waiting_input_taken = 0;
};

// The music's bytes of the run (any bytes: the fake layer only notes them).
const unsigned char music_bytes[] = {0xff, 0xfb, 0x90, 0x64};

// A run over `fake`, its answer set apart from every value the handler
// writes, so that a field it leaves alone is seen untouched.
SetupRun fresh_run(FakeMusicScript& fake) {
  // run_requested starts true so that the cancel tests can see the handler write false and the
  // other-controls test can see it left alone; width 0 is no size the handler ever writes.
  return SetupRun{&fake_music(fake), music_bytes, sizeof music_bytes, RunChoice{true, 0, 0, true}};
}

class SetupDialogHandlerTest : public ::testing::Test {
 protected:
  // The fixture's dialog and run are passed each time, so what earlier messages left behind (the
  // filled list, the run's choice) carries into later ones.
  bool send(DialogMessage message, int32_t id = 0) {
    return setup_dialog_handler(dialog, message, id, run);
  }

  FakeDialog dialog;
  FakeMusicScript fake;
  // fake is declared before run, so it is already constructed when fresh_run takes its address
  // here.
  SetupRun run = fresh_run(fake);
};

TEST_F(SetupDialogHandlerTest, InitialisationListsTheDevicesInOrderAndSetsTheDefaults) {
  fake.devices = {"first device", "second device", "third device"};
  EXPECT_TRUE(send(DialogMessage::init_dialog));
  EXPECT_TRUE(dialog.focused);
  EXPECT_EQ(dialog.devices, (std::vector<std::string>{"first device", "second device",
                                                      "third device", "No sound"}));
  // The first real device is preselected, not "No sound" at the end of the list.
  EXPECT_EQ(dialog.selected_device(), 0);
  EXPECT_TRUE(dialog.is_checked(control_res_800x600));
  EXPECT_FALSE(dialog.is_checked(control_res_640x480));
  EXPECT_FALSE(dialog.is_checked(control_res_1024x768));
  EXPECT_TRUE(dialog.is_checked(control_fullscreen));
  // Only the list is read; the sound library is not initialised yet.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"device_count", "device_name 0", "device_name 1",
                                                  "device_name 2"}));
  EXPECT_TRUE(dialog.quits.empty());
}

// The three choices land in the run's answer as the viewer left them, and
// the run's own bytes are opened.
struct ConfirmCase {
  const char* name;
  int32_t radio;  // 0: none checked
  bool fullscreen;
  int device;
  int32_t width, height;
};

class ConfirmChoices : public SetupDialogHandlerTest,
                       public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmChoices, InitialisesOpensAndStoresTheChoices) {
  const ConfirmCase& c = GetParam();
  fake.devices = {"a", "b", "c"};
  send(DialogMessage::init_dialog);
  if (c.radio != 0) {
    dialog.click_radio(c.radio);
  } else {
    // With no radio button checked, the case expects 1024x768, the size chosen_resolution falls
    // back to when neither 640 nor 800 is checked.
    dialog.checks.clear();  // impossible through the dialog; the rule still holds
  }
  dialog.set_checked(control_fullscreen, c.fullscreen);
  dialog.select_device(c.device);
  // Clearing the log leaves only the calls made by the OK press itself.
  fake.calls.clear();

  EXPECT_TRUE(send(DialogMessage::command, control_ok));
  // The selected device's name is read before its init, even when that init succeeds, and open
  // follows only a good init.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"device_name " + std::to_string(c.device),
                                                  "init " + std::to_string(c.device), "open"}));
  // Pointer equality: the handler passes on the run's own buffer.
  EXPECT_EQ(fake.opened_bytes, music_bytes) << "in place, not copied";
  EXPECT_EQ(fake.opened_size, sizeof music_bytes);
  EXPECT_EQ(run.choice.width, c.width);
  EXPECT_EQ(run.choice.height, c.height);
  EXPECT_EQ(run.choice.fullscreen, c.fullscreen);
  EXPECT_TRUE(run.choice.run_requested);
  EXPECT_EQ(dialog.ended, 1);
  EXPECT_EQ(dialog.quits, std::vector<int>{0});
  EXPECT_TRUE(dialog.messages.empty());
}

// The last argument names each instance after its case, so a failure reports, for example,
// ".../1024_windowed".
INSTANTIATE_TEST_SUITE_P(
    Choices, ConfirmChoices,
    ::testing::Values(ConfirmCase{"640_windowed", control_res_640x480, false, 0, 640, 480},
                      ConfirmCase{"800_fullscreen", control_res_800x600, true, 1, 800, 600},
                      ConfirmCase{"1024_fullscreen", control_res_1024x768, true, 2, 1024, 768},
                      ConfirmCase{"1024_windowed", control_res_1024x768, false, 1, 1024, 768},
                      ConfirmCase{"none_checked", 0, true, 0, 1024, 768}),
    [](const auto& test) { return std::string(test.param.name); });

// Only the 640 and 800 checks are inputs; 1024x768 is what is left when neither is set, and 640
// wins when both are.
TEST(ChosenResolution, FollowsTheOrderOfTheRadioButtons) {
  struct Row {
    bool r640, r800;
    Resolution expected;
  };
  const Row rows[] = {
      {true, false, {640, 480}},
      {false, true, {800, 600}},
      {false, false, {1024, 768}},
      {true, true, {640, 480}},  // 1003 is asked first
  };
  for (const Row& row : rows) {
    EXPECT_EQ(chosen_resolution(row.r640, row.r800), row.expected) << row.r640 << row.r800;
  }
}

TEST_F(SetupDialogHandlerTest, FailedInitShowsTheMessageAndKeepsTheDialogForAnotherTry) {
  fake.devices = {"broken", "working"};
  // The first press fails on "broken"; the retry on "working" succeeds.
  fake.init_answers = {false, true};
  send(DialogMessage::init_dialog);
  dialog.click_radio(control_res_640x480);

  fake.failure = "the device is missing or in use";
  // A failed init answers false and keeps the dialog up, with no end, no quit and no open.
  EXPECT_FALSE(send(DialogMessage::command, control_ok));
  // The caption "snd err", then the quoted device name, then the layer's reason on a line of its
  // own.
  EXPECT_EQ(
      dialog.messages,
      std::vector<std::string>{
          "snd err: could not open the sound device \"broken\":\nthe device is missing or in use"});
  EXPECT_FALSE(run.choice.run_requested);
  EXPECT_EQ(dialog.ended, 0);
  EXPECT_TRUE(dialog.quits.empty());
  EXPECT_EQ(fake.open_calls, 0);
  // The settings stay as they were.
  EXPECT_TRUE(dialog.is_checked(control_res_640x480));
  EXPECT_TRUE(dialog.is_checked(control_fullscreen));

  // The viewer picks the other device and presses the button again.
  dialog.select_device(1);
  EXPECT_TRUE(send(DialogMessage::command, control_ok));
  // init_calls holds each init's device index: 0 for the failed press, 1 for the retry.
  EXPECT_EQ(fake.init_calls, (std::vector<int>{0, 1}));
  EXPECT_EQ(fake.open_calls, 1);
  EXPECT_TRUE(run.choice.run_requested);
  EXPECT_EQ(run.choice.width, 640);
  EXPECT_EQ(dialog.quits, std::vector<int>{0});
}

TEST_F(SetupDialogHandlerTest, RepeatedFailuresShowTheMessageEachTime) {
  fake.devices = {"broken"};
  fake.init_answers = {false, false, false};
  send(DialogMessage::init_dialog);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(send(DialogMessage::command, control_ok));
  EXPECT_EQ(dialog.messages.size(), 3u);
  // Each press tries the same device 0 again and shows a new message; none is held back after the
  // first.
  EXPECT_EQ(fake.init_calls, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(dialog.ended, 0);
}

// With an empty list, "No sound" sits at index 0, is preselected, and its init goes down as
// music_no_sound rather than as 0.
TEST_F(SetupDialogHandlerTest, WithNoDevicesTheListHoldsNoSoundAloneAndItIsChosen) {
  send(DialogMessage::init_dialog);
  EXPECT_EQ(dialog.devices, std::vector<std::string>{"No sound"});
  EXPECT_EQ(dialog.selected_device(), 0);
  EXPECT_TRUE(send(DialogMessage::command, control_ok));
  EXPECT_EQ(fake.init_calls, std::vector<int>{music_no_sound});
  EXPECT_EQ(fake.open_calls, 1);
  EXPECT_TRUE(run.choice.run_requested);
  EXPECT_TRUE(dialog.messages.empty());
}

TEST_F(SetupDialogHandlerTest, NoSoundIsTheLastEntryAndPlaysWithoutADevice) {
  fake.devices = {"speakers", "headphones"};
  send(DialogMessage::init_dialog);
  ASSERT_EQ(dialog.devices.size(), 3u);
  EXPECT_EQ(dialog.devices.back(), no_sound_device_name);
  dialog.select_device(2);
  fake.calls.clear();
  EXPECT_TRUE(send(DialogMessage::command, control_ok));
  // With "No sound" chosen at index 2, no device name is read, and init receives -2 rather than
  // the list index 2.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"init -2", "open"}));
  EXPECT_TRUE(run.choice.run_requested);
  EXPECT_EQ(dialog.quits, std::vector<int>{0});
}

// Nothing selected (a name typed in the edit field that is no entry): the
// default device is tried, and a failure says so.
TEST_F(SetupDialogHandlerTest, NothingSelectedTriesTheDefaultDeviceAndNamesItOnFailure) {
  fake.devices = {"speakers"};
  fake.init_answers = {false};
  fake.failure = "no sound output could be started on this machine";
  send(DialogMessage::init_dialog);
  // Set directly, bypassing select_device, as when the edit field holds text that matches no
  // entry.
  dialog.selection = -1;
  fake.calls.clear();
  EXPECT_FALSE(send(DialogMessage::command, control_ok));
  // With nothing selected, no name is read: init gets -1, the default device, and the reason is
  // then read for the message.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"init -1", "failure"}));
  EXPECT_EQ(dialog.messages,
            std::vector<std::string>{"snd err: could not open the default sound device:\nno sound "
                                     "output could be started on this machine"});
  EXPECT_FALSE(run.choice.run_requested);
}

// A null device means the default device. An empty or null reason drops the colon and the second
// line. An empty name is still quoted.
TEST(SoundFailureText, NamesTheDeviceAndTheReasonAndNoLibrary) {
  struct Row {
    const char* device;
    const char* reason;
    const char* expected;
  };
  const Row rows[] = {
      {"Speakers", "the device is missing or in use",
       "could not open the sound device \"Speakers\":\nthe device is missing or in use"},
      {nullptr, "no sound output could be started on this machine",
       "could not open the default sound device:\nno sound output could be started on this "
       "machine"},
      {"", "the device is missing or in use",
       "could not open the sound device \"\":\nthe device is missing or in use"},
      {"Speakers", "", "could not open the sound device \"Speakers\""},
      {"Speakers", nullptr, "could not open the sound device \"Speakers\""},
  };
  for (const Row& row : rows) {
    const std::string text = sound_failure_text(row.device, row.reason);
    EXPECT_EQ(text, row.expected);
    EXPECT_EQ(text.find("fmod"), std::string::npos);
  }
}

TEST_F(SetupDialogHandlerTest, CancelAndCloseEndTheDialogWithoutTouchingTheSoundLibrary) {
  // Cancel and the window's close message go through the same checks, each on a fresh dialog, fake
  // and run, so that all counts start at zero.
  for (const auto& [message, id] :
       {std::pair<DialogMessage, int32_t>{DialogMessage::command, control_cancel},
        std::pair<DialogMessage, int32_t>{DialogMessage::close, 0}}) {
    FakeDialog fresh;
    fake = FakeMusicScript{};
    fake.devices = {"a"};
    run = fresh_run(fake);
    setup_dialog_handler(fresh, DialogMessage::init_dialog, 0, run);
    fake.calls.clear();

    // Either way the handler answers false, makes no library call, writes false to run_requested,
    // ends the dialog once and quits with 0.
    EXPECT_FALSE(setup_dialog_handler(fresh, message, id, run));
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_FALSE(run.choice.run_requested);
    EXPECT_EQ(fresh.ended, 1);
    EXPECT_EQ(fresh.quits, std::vector<int>{0});
    EXPECT_TRUE(fresh.messages.empty());
    // The run's size stays untouched.
    EXPECT_EQ(run.choice.width, 0);
  }
}

// A failed OK leaves nothing open for Cancel to close: open is never called.
TEST_F(SetupDialogHandlerTest, CancelAfterAFailedInitStillEndsWithoutARun) {
  fake.devices = {"broken"};
  fake.init_answers = {false};
  send(DialogMessage::init_dialog);
  send(DialogMessage::command, control_ok);
  send(DialogMessage::command, control_cancel);
  EXPECT_FALSE(run.choice.run_requested);
  EXPECT_EQ(dialog.quits, std::vector<int>{0});
  EXPECT_EQ(fake.open_calls, 0);
}

// Cancel pressed while the sound started (a slow sound server): the program
// ends as Cancel ends it, with no "snd err" and no run, whether the start
// failed or succeeded; a started device is closed again.
TEST_F(SetupDialogHandlerTest, CancelPressedWhileTheSoundStartsWins) {
  // The Cancel wins whether the scripted init fails or succeeds.
  for (const bool start_works : {false, true}) {
    SCOPED_TRACE(start_works ? "the start works" : "the start fails");
    FakeDialog fresh;
    fake = FakeMusicScript{};
    fake.devices = {"slow"};
    fake.init_answers = {start_works};
    run = fresh_run(fake);
    setup_dialog_handler(fresh, DialogMessage::init_dialog, 0, run);
    // Set before the press, so the handler's one check during the press reports the Cancel.
    fresh.cancel_waiting = true;
    fake.calls.clear();

    EXPECT_FALSE(setup_dialog_handler(fresh, DialogMessage::command, control_ok, run));
    // The waiting input is asked for exactly once per press.
    EXPECT_EQ(fresh.waiting_input_taken, 1);
    EXPECT_TRUE(fresh.messages.empty());
    EXPECT_FALSE(run.choice.run_requested);
    EXPECT_EQ(fresh.ended, 1);
    EXPECT_EQ(fresh.quits, std::vector<int>{0});
    EXPECT_EQ(fake.open_calls, 0);
    // A device whose init succeeded is stopped once; after a failed init there is nothing to stop.
    EXPECT_EQ(fake.stop_calls, start_works ? 1 : 0);
    EXPECT_EQ(run.choice.width, 0);
  }
}

// No Cancel waiting: the waiting input is still taken once per press, and the
// answer is the start's.
TEST_F(SetupDialogHandlerTest, WithoutAWaitingCancelThePressGoesOn) {
  fake.devices = {"broken", "working"};
  fake.init_answers = {false, true};
  send(DialogMessage::init_dialog);
  EXPECT_FALSE(send(DialogMessage::command, control_ok));
  // The waiting input is taken even with no Cancel waiting, and the failure message still follows.
  EXPECT_EQ(dialog.waiting_input_taken, 1);
  EXPECT_EQ(dialog.messages.size(), 1u);
  dialog.select_device(1);
  EXPECT_TRUE(send(DialogMessage::command, control_ok));
  EXPECT_EQ(dialog.waiting_input_taken, 2);
  // Without a Cancel, a device that started is kept, not stopped.
  EXPECT_EQ(fake.stop_calls, 0);
  EXPECT_TRUE(run.choice.run_requested);
}

TEST_F(SetupDialogHandlerTest, OtherControlsAreLeftToThemselves) {
  fake.devices = {"a"};
  send(DialogMessage::init_dialog);
  fake.calls.clear();
  // Clicks on the radio buttons, the fullscreen box and the device list, and ids -1 and 4711 that
  // match no control, all answer false and leave the sound layer alone.
  for (int32_t id : std::initializer_list<int32_t>{control_res_640x480, control_res_800x600,
                                                   control_res_1024x768, control_fullscreen,
                                                   control_sound_device, -1, 4711}) {
    EXPECT_FALSE(send(DialogMessage::command, id)) << id;
  }
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_EQ(dialog.ended, 0);
  EXPECT_TRUE(dialog.quits.empty());
  // Still true because no control here wrote to the run.
  EXPECT_TRUE(run.choice.run_requested);  // untouched initial value
}

}  // namespace
