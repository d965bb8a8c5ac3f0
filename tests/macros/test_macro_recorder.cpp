// The recorder's lines for sequences of keystrokes, and where a picked mouse event goes.
#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "macros/macro_codec.h"
#include "macros/macro_recorder.h"

namespace rx {
namespace {

// One key event for the recorder: pressed tells a press from a release, autoRepeat is the repeat
// flag passed through, and cases without times leave timestamp at 0. The "without times" case
// shows that a release and press both at time 0 are not merged as a repeat pair.
struct Stroke {
    const char* name;
    bool pressed;
    bool autoRepeat = false;
    quint64 timestamp = 0;
};

// Drives one whole recording into a fresh list: begin, every stroke in order, then finish, whose
// ctrlBreak says the stop came from Ctrl+Break. finish is what adds the release of a key still
// held and drops the trailing Ctrl of Ctrl+Break, so the expected lists depend on it being called
// last.
QStringList record(const std::vector<Stroke>& strokes, bool ctrlBreak = false) {
    MacroRecorder recorder;
    recorder.begin();
    QStringList entries;
    for (const Stroke& s : strokes)
        recorder.key(QString::fromUtf8(s.name), s.pressed, s.autoRepeat, entries, s.timestamp);
    recorder.finish(entries, ctrlBreak);
    return entries;
}

// Each case checks the line format: an event is the key name, three spaces, then Dn or Up, and
// each event after the first is preceded by one "50 ms" line. The delay stays 50 ms even where
// timestamps differ, as in "a real second tap" (10, 90, 180, 260), so times here only decide
// whether a release and a press of one key at the same moment are a repeat folded into one hold.
TEST(MacroRecorder, KeystrokesBecomeLines) {
    struct Case {
        const char* what;
        std::vector<Stroke> strokes;
        bool ctrlBreak;
        QStringList expected;
    };
    const Case cases[] = {
        {"one tap: no delay before the first press",
         {{"A", true}, {"A", false}},
         false,
         {"A   Dn", "50 ms", "A   Up"}},
        {"two keys",
         {{"A", true}, {"A", false}, {"B", true}, {"B", false}},
         false,
         {"A   Dn", "50 ms", "A   Up", "50 ms", "B   Dn", "50 ms", "B   Up"}},
        {"A tapped twice records both presses",
         {{"A", true}, {"A", false}, {"A", true}, {"A", false}},
         false,
         {"A   Dn", "50 ms", "A   Up", "50 ms", "A   Dn", "50 ms", "A   Up"}},
        {"a held key records one press, also as the first key",
         {{"A", true}, {"A", false, true}, {"A", true, true}, {"A", true, true}, {"A", false}},
         false,
         {"A   Dn", "50 ms", "A   Up"}},
        // The X server's repeat pairs without the flag: a release and a press of the same
        // time, as a busy machine delivers them.
        {"repeat pairs of equal time are one hold",
         {{"C", true, false, 1000},
          {"C", false, false, 1500},
          {"C", true, false, 1500},
          {"C", false, false, 1533},
          {"C", true, false, 1533},
          {"C", false, false, 2010}},
         false,
         {"C   Dn", "50 ms", "C   Up"}},
        {"a repeat pair while another key is held",
         {{"Shift", true, false, 10},
          {"A", true, false, 20},
          {"A", false, false, 520},
          {"A", true, false, 520},
          {"A", false, false, 700},
          {"Shift", false, false, 800}},
         false,
         {"Shift   Dn", "50 ms", "A   Dn", "50 ms", "A   Up", "50 ms", "Shift   Up"}},
        {"a real second tap has its own time",
         {{"A", true, false, 10},
          {"A", false, false, 90},
          {"A", true, false, 180},
          {"A", false, false, 260}},
         false,
         {"A   Dn", "50 ms", "A   Up", "50 ms", "A   Dn", "50 ms", "A   Up"}},
        {"equal times of another key are not a repeat",
         {{"A", true, false, 10},
          {"A", false, false, 90},
          {"B", true, false, 90},
          {"B", false, false, 150}},
         false,
         {"A   Dn", "50 ms", "A   Up", "50 ms", "B   Dn", "50 ms", "B   Up"}},
        {"without times nothing is taken back",
         {{"A", true}, {"A", false}, {"A", true}, {"A", false}},
         false,
         {"A   Dn", "50 ms", "A   Up", "50 ms", "A   Dn", "50 ms", "A   Up"}},
        {"a repeat without the flag is a press of a key already down",
         {{"Enter", true}, {"Enter", true}, {"Enter", false}},
         false,
         {"Enter   Dn", "50 ms", "Enter   Up"}},
        {"a release before any press (held since before the start) leaves nothing",
         {{"Enter", false}, {"A", true}, {"A", false}},
         false,
         {"A   Dn", "50 ms", "A   Up"}},
        {"keys without a name leave nothing",
         {{"", true}, {"A", true}, {"", false}, {"A", false}},
         false,
         {"A   Dn", "50 ms", "A   Up"}},
        {"overlapping keys",
         {{"Shift", true}, {"A", true}, {"Shift", false}, {"A", false}},
         false,
         {"Shift   Dn", "50 ms", "A   Dn", "50 ms", "Shift   Up", "50 ms", "A   Up"}},
        {"a key held at the stop gets its release",
         {{"A", true}, {"A", false}, {"Shift", true}},
         false,
         {"A   Dn", "50 ms", "A   Up", "50 ms", "Shift   Dn", "50 ms", "Shift   Up"}},
        {"the Ctrl of Ctrl+Break goes with its delay",
         {{"A", true}, {"A", false}, {"Ctrl", true}},
         true,
         {"A   Dn", "50 ms", "A   Up"}},
        {"Right Ctrl too, and a Ctrl that was the only key leaves an empty list",
         {{"Right Ctrl", true}},
         true,
         {}},
        {"a Ctrl held while other keys were recorded belongs to the macro",
         {{"Ctrl", true}, {"C", true}, {"C", false}},
         true,
         {"Ctrl   Dn", "50 ms", "C   Dn", "50 ms", "C   Up", "50 ms", "Ctrl   Up"}},
        {"a Ctrl pressed last is the macro's own when the stop was the button",
         {{"A", true}, {"A", false}, {"Ctrl", true}},
         false,
         {"A   Dn", "50 ms", "A   Up", "50 ms", "Ctrl   Dn", "50 ms", "Ctrl   Up"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case's text to any failure, since every case shares the one
        // EXPECT_EQ.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(record(c.strokes, c.ctrlBreak), c.expected);
    }
}

// begin must reset the recorder: held() lists the keys currently down, and key returns whether it
// wrote a line.
TEST(MacroRecorder, ANewRecordingStartsClean) {
    MacroRecorder recorder;
    QStringList entries;
    recorder.begin();
    recorder.key("A", true, false, entries);
    EXPECT_EQ(recorder.held(), QStringList{"A"});
    // Started again with A still down (its press belongs to the old list): its release is not
    // this recording's, and the first press has no delay before it.
    recorder.begin();
    // Cleared so the comparison sees only what the new recording adds; the old "A   Dn" belonged
    // to the first list.
    entries.clear();
    EXPECT_FALSE(recorder.key("A", false, false, entries));
    EXPECT_TRUE(recorder.key("B", true, false, entries));
    // B's press is the new recording's first line, so no "50 ms" line comes before it.
    EXPECT_EQ(entries, QStringList{"B   Dn"});
}

TEST(MacroRecorder, ARecordingEncodesAsTheMouseExpects) {
    // The press waits 50 ms; the last event has no delay line after it, so it waits none.
    const QStringList entries = record({{"A", true}, {"A", false}});
    // Ties the recorder to the codec: one tap must encode to exactly these four bytes, so a change
    // to either the line text or the encoding fails here.
    const std::vector<uint8_t> groups = encodeMacroEvents(entries);
    EXPECT_EQ(groups, (std::vector<uint8_t>{0x05, 0x04, 0x80, 0x04}));
}

TEST(MacroRecorder, DelayEntries) {
    // Delay lines have the form "<number> ms", and both 0 and 10000 are accepted; event lines and
    // other text are not.
    for (const char* delay : {"50 ms", "0 ms", "10000 ms"}) EXPECT_TRUE(isDelayEntry(delay));
    for (const char* other : {"A   Dn", "L-Button   Up", "", "junk"})
        EXPECT_FALSE(isDelayEntry(other)) << other;
}

// insertMouseEvent puts the chosen mouse event after the selected entry and returns the index of
// its first line, or nullopt when it inserts nothing. When the selected entry is an event followed
// by a delay, the insertion goes after that delay: in "a press after an event", selecting index 0
// ("A   Dn") inserts at 2. A click becomes Dn, 50 ms, Up, 50 ms, while a single press or release
// brings one 50 ms line after it.
TEST(MouseEventInsertion, FollowsTheSelectedEntry) {
    struct Case {
        const char* what;
        QStringList before;
        int selected;
        bool macroSelected;
        const char* choice;
        QStringList after;
        // Expected return value: the index of the first inserted line, or nullopt when the list is
        // left unchanged.
        std::optional<int> select;
    };
    const QStringList two{"A   Dn", "50 ms"};
    const Case cases[] = {
        {"a click after an event at index 0 of two entries",
         two,
         0,
         true,
         "L-Button Click",
         {"A   Dn", "50 ms", "L-Button   Dn", "50 ms", "L-Button   Up", "50 ms"},
         2},
        {"a click after a delay",
         two,
         1,
         true,
         "R-Button Click",
         {"A   Dn", "50 ms", "R-Button   Dn", "50 ms", "R-Button   Up", "50 ms"},
         2},
        {"a click in the middle, after a delay",
         {"A   Dn", "70 ms", "A   Up"},
         1,
         true,
         "M-Button Click",
         {"A   Dn", "70 ms", "M-Button   Dn", "50 ms", "M-Button   Up", "50 ms", "A   Up"},
         2},
        {"a press after an event",
         {"A   Dn", "50 ms", "A   Up"},
         0,
         true,
         "L-Button   Dn",
         {"A   Dn", "50 ms", "L-Button   Dn", "50 ms", "A   Up"},
         2},
        {"a release after a delay",
         two,
         1,
         true,
         "R-Button   Up",
         {"A   Dn", "50 ms", "R-Button   Up", "50 ms"},
         2},
        {"into an empty list",
         {},
         -1,
         true,
         "L-Button Click",
         {"L-Button   Dn", "50 ms", "L-Button   Up", "50 ms"},
         0},
        {"a press into an empty list",
         {},
         -1,
         true,
         "M-Button   Up",
         {"M-Button   Up", "50 ms"},
         0},
        {"nothing selected in a list that is not empty: nothing",
         {"A   Dn", "50 ms", "A   Up"},
         -1,
         true,
         "L-Button   Dn",
         {"A   Dn", "50 ms", "A   Up"},
         std::nullopt},
        {"no macro selected: nothing", {}, -1, false, "L-Button Click", {}, std::nullopt},
        {"a text that is not one of the nine: nothing", two, 0, true, "X-Button Click", two,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on its own copy of before, because insertMouseEvent edits the list in
        // place.
        QStringList entries = c.before;
        EXPECT_EQ(insertMouseEvent(entries, c.selected, c.macroSelected, c.choice), c.select);
        EXPECT_EQ(entries, c.after);
    }
    // The nine choices are the set the last case relies on, in which "X-Button Click" is not one
    // of them.
    EXPECT_EQ(mouseEventChoices().size(), 9);
}

}  // namespace
}  // namespace rx
