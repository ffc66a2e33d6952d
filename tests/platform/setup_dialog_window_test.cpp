// The FLTK setup dialog as built from the embedded template: every widget at
// its planned place with its text and defaults, and the widgets wired to the
// handler. Needs an X display (the test run provides Xvfb); skipped without.
#include "platform/fltk/setup_dialog.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Round_Button.H>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/setup_dialog_handler.h"
#include "assets/asset_lookup.h"
#include "tests/fakes/fake_music.h"

namespace {

// Holds everything a test observes: the fake music script the handler calls, the messages shown to
// the user, and the run the handler writes its choice into.
struct Recorder {
  FakeMusicScript music;
  std::vector<std::string> messages;
  // The run the handler fills in, its answer set apart from what it writes.
  SetupRun run{&fake_music(music), nullptr, 0, RunChoice{true, 0, 0, true}};
};
// Global because record_message receives no user pointer. It is set in SetUp and cleared in
// TearDown, so it points at the current fixture's recorder only while a test runs.
Recorder* rec = nullptr;

// Adapts the dialog's callback signature to setup_dialog_handler; user is the Recorder that
// make_dialog passes to SetupDialog.
bool handle(SetupDialogWindow& dialog, DialogMessage message, int32_t id, void* user) {
  return setup_dialog_handler(dialog, message, id, static_cast<Recorder*>(user)->run);
}

// Stores each message as "caption | text", so a test compares one string per message box.
void record_message(const char* text, const char* caption) {
  rec->messages.push_back(std::string(caption) + " | " + text);
}

class SetupDialogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body, so no FLTK window is built without an X display.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    rec = &recorder;
  }
  void TearDown() override { rec = nullptr; }

  // Device names go into the fake before construction, because the dialog's list already shows
  // them once it is built. Returns null, with a recorded failure, when the template or icon does
  // not read back.
  std::unique_ptr<SetupDialog> make_dialog(std::vector<std::string> devices, double scale = 1.0) {
    recorder.music.devices = std::move(devices);
    const AssetBytes bytes = find_asset(asset_setup_dialog, AssetKind::dialog);
    const auto dialog = read_dialog_template(bytes.data, bytes.size);
    const auto icon = load_icon_group(asset_icon_group);
    if (!dialog || !icon) {
      ADD_FAILURE() << "embedded resources do not read back";
      return nullptr;
    }
    return std::make_unique<SetupDialog>(*dialog, *icon, handle, &recorder, record_message, scale);
  }

  // The result is null when the control with that id is not an Fl_Button, so callers rely on the
  // template giving these ids button widgets.
  static Fl_Button* button(SetupDialog& d, int32_t id) {
    return dynamic_cast<Fl_Button*>(d.control_by_id(id));
  }

  // Flushes drawing, then runs the event loop about 0.2 s (20 waits of 10 ms), so a shown window
  // is mapped and placed before the test inspects it.
  static void settle() {
    Fl::flush();
    for (int i = 0; i < 20; ++i) Fl::wait(0.01);
  }

  Recorder recorder;
};

TEST_F(SetupDialogWindowTest, TheTemplatesFontGivesArialsDialogUnits) {
  auto d = make_dialog({"dev"});
  ASSERT_TRUE(d);
  // Liberation Sans at 11 pixels (Arial 8 pt): 6 × 13 pixels per character.
  EXPECT_EQ(d->font().pixel_size, 11);
  EXPECT_EQ(d->units().base_x, 6);
  EXPECT_EQ(d->units().base_y, 13);
  // 260 x 133 pixels is the template's size in these 6 x 13 dialog units at scale 1.
  EXPECT_EQ(d->window().w(), 260);
  EXPECT_EQ(d->window().h(), 133);
  EXPECT_STREQ(d->window().label(), "Morvane");
}

TEST_F(SetupDialogWindowTest, EveryControlBecomesItsWidgetAtThePlannedPlace) {
  auto d = make_dialog({"dev"});
  ASSERT_TRUE(d);
  const DialogPlan& plan = d->plan();
  // The template has nine controls, and each becomes one direct child of the window.
  ASSERT_EQ(plan.widgets.size(), 9u);
  EXPECT_EQ(d->window().children(), 9);
  EXPECT_EQ(d->window().w(), plan.width);
  EXPECT_EQ(d->window().h(), plan.height);
  for (size_t i = 0; i < plan.widgets.size(); ++i) {
    const WidgetPlan& p = plan.widgets[i];
    Fl_Widget* w = d->control(i);
    SCOPED_TRACE("control " + std::to_string(i + 1));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(d->window().child(static_cast<int>(i)), w);  // template order is widget order
    // Comparing a PixelRect checks position and size together.
    EXPECT_EQ((PixelRect{w->x(), w->y(), w->w(), w->h()}), p.rect);
    switch (p.kind) {
      case WidgetKind::push_button:
      case WidgetKind::default_push_button:
        EXPECT_NE(dynamic_cast<Fl_Button*>(w), nullptr);
        // Round and check buttons derive from Fl_Light_Button, so this rules out a push button
        // built as either of those.
        EXPECT_EQ(dynamic_cast<Fl_Light_Button*>(w), nullptr);
        break;
      case WidgetKind::radio_button:
        ASSERT_NE(dynamic_cast<Fl_Round_Button*>(w), nullptr);
        EXPECT_EQ(w->type(), FL_RADIO_BUTTON);
        break;
      case WidgetKind::check_box:
        EXPECT_NE(dynamic_cast<Fl_Check_Button*>(w), nullptr);
        break;
      case WidgetKind::combo_box:
        EXPECT_EQ(w, d->device_list());
        break;
      case WidgetKind::text_label:
        ASSERT_NE(dynamic_cast<Fl_Box*>(w), nullptr);
        EXPECT_EQ(w->box(), FL_THIN_DOWN_BOX);
        EXPECT_EQ(w->align(), FL_ALIGN_INSIDE);  // centred both ways
        break;
      case WidgetKind::icon:
        ASSERT_NE(w->image(), nullptr);
        EXPECT_EQ(w->image()->w(), 32);
        EXPECT_EQ(w->image()->h(), 32);
        break;
      case WidgetKind::unsupported:
        ADD_FAILURE();
        break;
    }
    // Every labelled control must use the dialog's font face at 11 pixels, the scale-1 text size.
    if (p.kind != WidgetKind::icon && p.kind != WidgetKind::combo_box) {
      ASSERT_NE(w->label(), nullptr);
      EXPECT_EQ(std::string(w->label()), p.text);  // leading blanks included
      EXPECT_EQ(w->labelfont(), d->font().face);
      EXPECT_EQ(w->labelsize(), 11);
    }
  }
  EXPECT_STREQ(d->control(0)->label(), "MORVANE");
  EXPECT_STREQ(d->control(1)->label(), "  640 x 480");
  EXPECT_STREQ(d->control(7)->label(), "Sound Device");
}

// A desktop at scale 2 (Xft.dpi 192): the same layout in the template's
// dialog units, every control twice as large at twice its place, its text
// at twice the size.
TEST_F(SetupDialogWindowTest, AtScaleTwoEveryControlIsTwiceAsLargeAtItsTemplatePlace) {
  // Two dialogs from the same template let each scale-2 rectangle be compared with double its
  // scale-1 rectangle.
  auto one = make_dialog({"dev"});
  auto two = make_dialog({"dev"}, 2.0);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(two->scale(), 2.0);
  EXPECT_EQ(two->units().base_x, 6) << "the template's units are those of its font";
  EXPECT_EQ(two->units().base_y, 13);
  EXPECT_EQ(two->window().w(), 520);
  EXPECT_EQ(two->window().h(), 266);
  // Text grows from 11 to 22 pixels, while the units stay 6 x 13 because they are measured from
  // the font as at scale 1.
  EXPECT_EQ(two->text_size(), 22);
  ASSERT_EQ(two->window().children(), one->window().children());
  for (int i = 0; i < one->window().children(); ++i) {
    const Fl_Widget* a = one->window().child(i);
    const Fl_Widget* b = two->window().child(i);
    SCOPED_TRACE("control " + std::to_string(i + 1));
    EXPECT_EQ((PixelRect{b->x(), b->y(), b->w(), b->h()}),
              (PixelRect{2 * a->x(), 2 * a->y(), 2 * a->w(), 2 * a->h()}));
    EXPECT_EQ((PixelRect{b->x(), b->y(), b->w(), b->h()}), two->plan().widgets[i].rect);
    // Only widgets with a non-empty label have their label size checked.
    if (b->label() != nullptr && *b->label() != '\0') {
      EXPECT_EQ(b->labelsize(), 22);
    }
  }
  // The icon at twice its size, the window's own icon as it is.
  const Fl_Widget* icon = two->control(8);
  ASSERT_NE(icon->image(), nullptr);
  EXPECT_EQ(icon->image()->w(), 64);
  EXPECT_EQ(icon->image()->h(), 64);
  // The list's field and its button fill the list at the scale.
  Fl_Input_Choice* list = two->device_list();
  EXPECT_EQ(list->textsize(), 22);
  // At scale 2 the drop-down button is 40 pixels wide. The field ends exactly where the button
  // begins, and the button ends at the list's inner right edge, Fl::box_dx of its frame inside the
  // outer edge.
  EXPECT_EQ(list->menubutton()->w(), 40);
  EXPECT_EQ(list->input()->x() + list->input()->w(), list->menubutton()->x());
  EXPECT_EQ(list->menubutton()->x() + list->menubutton()->w(),
            list->x() + list->w() - Fl::box_dx(list->box()));
  // The scale changes nothing the handler sees.
  EXPECT_STREQ(list->value(), "dev");
  // The default choice of 800 x 600 is unchanged by the scale.
  EXPECT_EQ(button(*two, control_res_800x600)->value(), 1);
}

TEST_F(SetupDialogWindowTest, OpensWithTheDevicesAndTheDefaultChoices) {
  auto d = make_dialog({"Speakers", "Line/Out & More", "@Headset\\2"});
  ASSERT_TRUE(d);
  Fl_Input_Choice* list = d->device_list();
  ASSERT_NE(list, nullptr);
  // The devices, then "No sound"; the menu ends with a terminator.
  EXPECT_EQ(list->menubutton()->size() - 1, 4);
  EXPECT_STREQ(list->menubutton()->menu()[3].label(), "No sound");
  EXPECT_STREQ(list->value(), "Speakers");
  EXPECT_EQ(d->selected_device(), 0);
  EXPECT_EQ(button(*d, control_res_800x600)->value(), 1);
  EXPECT_EQ(button(*d, control_res_640x480)->value(), 0);
  EXPECT_EQ(button(*d, control_res_1024x768)->value(), 0);
  EXPECT_EQ(button(*d, control_fullscreen)->value(), 1);
  EXPECT_TRUE(recorder.music.init_calls.empty());

  // Names with the characters FLTK reads specially are listed and shown as is.
  list->menubutton()->value(1);
  // Setting the menu value and firing its callback is what choosing an entry from the drop-down
  // does.
  list->menubutton()->do_callback();
  EXPECT_STREQ(list->value(), "Line/Out & More");
  EXPECT_EQ(d->selected_device(), 1);
  list->menubutton()->value(2);
  list->menubutton()->do_callback();
  EXPECT_STREQ(list->value(), "@Headset\\2");
  EXPECT_EQ(d->selected_device(), 2);
  // In the menu label "&" is doubled so FLTK does not take it as a shortcut marker, while the
  // field and the selection keep the name unchanged.
  EXPECT_STREQ(list->menubutton()->menu()[1].label(), "Line/Out && More");
}

TEST_F(SetupDialogWindowTest, NoDevicesListsNoSoundAloneAndMorvanePlaysWithoutADevice) {
  auto d = make_dialog({});
  ASSERT_TRUE(d);
  // With no devices, "No sound" is entry 0. OK passes music_no_sound to init, shows no message and
  // still requests the run.
  EXPECT_STREQ(d->device_list()->value(), "No sound");
  EXPECT_EQ(d->selected_device(), 0);
  d->control_by_id(control_ok)->do_callback();
  EXPECT_EQ(recorder.music.init_calls, std::vector<int>{music_no_sound});
  EXPECT_TRUE(recorder.messages.empty());
  EXPECT_TRUE(recorder.run.choice.run_requested);
}

TEST_F(SetupDialogWindowTest, ANameTypedThatIsNoEntryTriesTheDefaultDevice) {
  auto d = make_dialog({"Speakers"});
  ASSERT_TRUE(d);
  recorder.music.init_answers = {false};
  recorder.music.failure = "no sound output could be started on this machine";
  // Text that starts no entry selects -1, so init is tried with -1, the default device. The
  // failure string set on the fake is appended to the message.
  d->device_list()->value("Somewhere else");
  d->control_by_id(control_ok)->do_callback();
  EXPECT_EQ(recorder.music.init_calls, std::vector<int>{-1});
  EXPECT_EQ(recorder.messages,
            std::vector<std::string>{"snd err | could not open the default sound device:\nno sound "
                                     "output could be started on this machine"});
}

TEST_F(SetupDialogWindowTest, MorvaneTakesTheChoicesAndEndsTheDialog) {
  auto d = make_dialog({"first", "second"});
  ASSERT_TRUE(d);
  d->show();
  settle();
  // The shown window must sit where centre_on_desktop places a window of its size on the screen.
  const ScreenPoint centre = centre_on_desktop(Fl::w(), Fl::h(), d->window().w(), d->window().h());
  EXPECT_EQ(d->window().x(), centre.x);
  EXPECT_EQ(d->window().y(), centre.y);

  // What a click does: the radio button checks itself and unchecks the others.
  auto* r640 = dynamic_cast<Fl_Round_Button*>(d->control_by_id(control_res_640x480));
  // setonly() only changes the buttons' values, so do_callback follows to let the handler see the
  // change as a click would.
  r640->setonly();
  r640->do_callback();
  button(*d, control_fullscreen)->value(0);
  button(*d, control_fullscreen)->do_callback();
  d->device_list()->menubutton()->value(1);
  d->device_list()->menubutton()->do_callback();
  EXPECT_EQ(button(*d, control_res_800x600)->value(), 0);

  // The loop runs until the button ends it.
  Fl::add_timeout(
      0.05,
      [](void* dialog) {
        static_cast<SetupDialog*>(dialog)->control_by_id(control_ok)->do_callback();
      },
      d.get());
  EXPECT_EQ(d->run_message_loop(), 0);
  // Device 1 ("second") is initialised and opened once, and the choice records 640 x 480 windowed.
  EXPECT_EQ(recorder.music.init_calls, std::vector<int>{1});
  EXPECT_EQ(recorder.music.open_calls, 1);
  EXPECT_TRUE(recorder.run.choice.run_requested);
  EXPECT_FALSE(recorder.run.choice.fullscreen);
  EXPECT_EQ(recorder.run.choice.width, 640);
  EXPECT_EQ(recorder.run.choice.height, 480);
  EXPECT_FALSE(d->window().shown());
}

TEST_F(SetupDialogWindowTest, AFailedInitShowsTheMessageAndKeepsTheDialogOpen) {
  auto d = make_dialog({"broken"});
  ASSERT_TRUE(d);
  recorder.music.init_answers = {false, true};  // the first try fails, the second works
  d->show();
  settle();
  d->control_by_id(control_ok)->do_callback();
  // After the failed init the dialog stays shown, posts no quit, requests no run and opens no
  // music.
  EXPECT_EQ(recorder.messages,
            std::vector<std::string>{"snd err | could not open the sound device \"broken\":\nthe "
                                     "device is missing or in use"});
  EXPECT_TRUE(d->window().shown());
  EXPECT_FALSE(d->quit_posted());
  EXPECT_FALSE(recorder.run.choice.run_requested);
  EXPECT_EQ(recorder.music.open_calls, 0);

  d->control_by_id(control_ok)->do_callback();
  // Both tries went to device 0. The second success posts the quit and keeps the default width of
  // 800.
  EXPECT_EQ(recorder.music.init_calls, (std::vector<int>{0, 0}));
  EXPECT_TRUE(d->quit_posted());
  EXPECT_TRUE(recorder.run.choice.run_requested);
  EXPECT_EQ(recorder.run.choice.width, 800);
}

TEST_F(SetupDialogWindowTest, CancelAndTheCloseBoxEndWithoutARun) {
  for (int way = 0; way < 2; ++way) {
    // Preset to true on each pass, so false afterwards shows that the handler cleared it.
    recorder.run.choice.run_requested = true;
    auto d = make_dialog({"dev"});
    ASSERT_TRUE(d);
    d->show();
    settle();
    if (way == 0) {
      d->control_by_id(control_cancel)->do_callback();
    } else {
      d->window().do_callback();  // what the window manager's close request does
    }
    EXPECT_TRUE(d->quit_posted()) << way;
    EXPECT_FALSE(d->window().shown()) << way;
    EXPECT_FALSE(recorder.run.choice.run_requested) << way;
    EXPECT_TRUE(recorder.music.init_calls.empty()) << way;
  }
}

TEST_F(SetupDialogWindowTest, DialogKeysMeanNothing) {
  auto d = make_dialog({"dev"});
  ASSERT_TRUE(d);
  d->show();
  settle();
  for (int key : {FL_Escape, FL_Enter, FL_Tab, FL_Down}) {
    // Setting Fl::e_keysym directly lets handle() see that key without a real event. A return of 1
    // means the window consumed it, so Escape does not cancel and Enter does not press OK.
    Fl::e_keysym = key;
    EXPECT_EQ(d->window().handle(FL_KEYBOARD), 1) << key;
    EXPECT_EQ(d->window().handle(FL_SHORTCUT), 1) << key;
  }
  EXPECT_TRUE(d->window().shown());
  EXPECT_FALSE(d->quit_posted());
  EXPECT_TRUE(recorder.music.init_calls.empty());
  // The preset choice is untouched, so no key reached the handler.
  EXPECT_TRUE(recorder.run.choice.run_requested);
}

}  // namespace
