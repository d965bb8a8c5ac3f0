// The main window as assistive technology sees it, through Qt's accessibility interfaces: the
// painted controls of both pages are children of the window, each with a role, a name in the
// user's language, a state that follows the record, and actions that work the control.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <set>

#include "profile/button_captions.h"
#include "profile/dpi_tables.h"
#include "skin/layout.h"
#include "support/files.h"
#include "support/window_fixture.h"
#include "ui/main/advanced_settings_page.h"
#include "ui/main/key_settings_page.h"
#include "ui/main/macro_editor.h"
#include "ui/main/page_controls.h"
#include "ui/main/window_keyboard.h"

namespace rx {
namespace {

namespace layout = rx::layout;
using test::WindowFixture;

struct Accessible : WindowFixture {
    explicit Accessible(uint8_t sensorType = 0) : WindowFixture(sensorType) {}
    CMurexDlg& open(Language language = Language::English) {
        MainWindowServices services{
            DataPaths(dir.path()), &mouse, &messages, &notifier, true, language};
        window = std::make_unique<CMurexDlg>(services);
        window->initialise();
        window->onTrayClick();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    ProfileRecord& record() { return window->profile().record; }
    QAccessibleInterface* root() { return QAccessible::queryAccessibleInterface(window.get()); }
    // The child that covers a client rectangle.
    QAccessibleInterface* at(const layout::Box& box) {
        const QRect wanted(window->mapToGlobal(box.topLeft()), box.rect().size());
        QAccessibleInterface* r = root();
        for (int i = 0; i < r->childCount(); ++i)
            if (QAccessibleInterface* c = r->child(i); c && c->rect() == wanted) return c;
        return nullptr;
    }
    QString name(const layout::Box& box) {
        QAccessibleInterface* c = at(box);
        return c ? c->text(QAccessible::Name) : QStringLiteral("(none)");
    }
    void click(const layout::Box& box) { test::clickAt(*window, box.centre()); }
    void key(int qtKey, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(window->windowHandle(), Qt::Key(qtKey), mods);
    }
    void rebuild() {
        window->initPage(2);
        window->initPage(1);
    }
};

// A stage's column of level cells, as many as the sensor has.
layout::Box stageColumn(int n, int sensorType = 0) {
    const layout::Box top = layout::levelCell(n, KeySettingsPage::levelsShown(sensorType));
    return {top.left, top.top, top.right, layout::levelCell(n, 1).bottom};
}

// Fragments of our English names, none of which a Chinese name may hold.
const char* const kEnglishWords[] = {"Button", "Report rate", "DPI stage", "Loop colour",
                                     "Enable", "Use loop",    "LED stage", "Skins",
                                     "Hide",   "enabled",     "disabled"};

TEST(WindowAccessible, EveryControlHasARoleAndANameInEachLanguage) {
    const std::set<QAccessible::Role> page1Roles = {
        QAccessible::PageTab, QAccessible::ComboBox, QAccessible::RadioButton, QAccessible::Button,
        QAccessible::Slider,  QAccessible::CheckBox, QAccessible::Link};
    const std::set<QAccessible::Role> page2Roles = {
        QAccessible::PageTab, QAccessible::Slider,       QAccessible::CheckBox, QAccessible::Button,
        QAccessible::List,    QAccessible::EditableText, QAccessible::ComboBox, QAccessible::Link};
    for (const Language language :
         {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese}) {
        for (const int page : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "language " << int(language) << ", page " << page);
            Accessible f;
            CMurexDlg& w = f.open(language);
            w.initPage(page);
            QAccessibleInterface* root = f.root();
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->role(), QAccessible::Window);
            std::set<QAccessible::Role> roles;
            const QRect window(w.mapToGlobal(QPoint(0, 0)), w.size());
            const int count = root->childCount();
            EXPECT_EQ(count, page == 1 ? 55 : 26);
            for (int i = 0; i < count; ++i) {
                QAccessibleInterface* child = root->child(i);
                ASSERT_NE(child, nullptr) << i;
                const QString name = child->text(QAccessible::Name);
                SCOPED_TRACE(name.toStdString());
                EXPECT_TRUE(child->isValid());
                EXPECT_FALSE(name.trimmed().isEmpty()) << i;
                EXPECT_NE(child->role(), QAccessible::NoRole);
                EXPECT_NE(child->role(), QAccessible::Client);
                EXPECT_EQ(child->parent(), root);
                EXPECT_EQ(root->indexOfChild(child), i);
                EXPECT_TRUE(window.contains(child->rect())) << i;
                roles.insert(child->role());
                if (language != Language::English) {
                    for (const char* word : kEnglishWords)
                        EXPECT_FALSE(name.contains(QLatin1String(word))) << word;
                }
            }
            EXPECT_EQ(roles, page == 1 ? page1Roles : page2Roles);
        }
    }
}

TEST(WindowAccessible, NamesCarryTheValuesInTheUsersLanguage) {
    // A sensor of type 1 has 1600 DPI.
    int level1600 = -1;
    for (int i = 0; i < 8; ++i)
        if (DpiLevelText(1, i) == "1600") level1600 = i;
    ASSERT_GE(level1600, 0);
    struct Case {
        Language language;
        const char* button;
        const char* stage;
        const char* offStage;
        const char* colour;
        const char* rate;
    };
    const Case cases[] = {
        {Language::English, "Button 3: Right Click", "DPI stage 2, 1600, enabled",
         "DPI stage 4, 1600, disabled", "Loop colour 5, #FF8800, on", "Report rate 500 Hz"},
        {Language::SimplifiedChinese, "按键3：右键", "DPI第2段，1600，已启用",
         "DPI第4段，1600，已禁用", "循环颜色5，#FF8800，开", "报告率500Hz"},
        {Language::TraditionalChinese, "按鍵3：右鍵", "DPI第2段，1600，已啟用",
         "DPI第4段，1600，已停用", "迴圈顏色5，#FF8800，開", "報告率500Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        Accessible f(1);
        CMurexDlg& w = f.open(c.language);
        ProfileRecord& r = f.record();
        for (int stage = 0; stage < 4; ++stage) {
            r.setDpiLevel(stage, uint8_t(level1600));
            r.setStageEnabled(stage, stage != 3);
        }
        r.setLoopColour(4, 0xFF, 0x88, 0x00);
        r.setLoopColourEnabled(4, true);
        w.captions().modeA[2] = functionEntryText(w.texts(), 1);
        f.rebuild();
        EXPECT_EQ(f.name(layout::buttonBox(3)), QString::fromUtf8(c.button));
        EXPECT_EQ(f.name(stageColumn(2, 1)), QString::fromUtf8(c.stage));
        EXPECT_EQ(f.name(stageColumn(4, 1)), QString::fromUtf8(c.offStage));
        EXPECT_EQ(f.name(layout::colourSwatch(5)), QString::fromUtf8(c.colour));
        EXPECT_EQ(f.name(layout::reportRateCell(2)), QString::fromUtf8(c.rate));
        EXPECT_EQ(f.name(layout::kOk), QString::fromStdString(w.texts().text(ui_text::kOk)));
    }
}

TEST(WindowAccessible, StatesFollowTheRecord) {
    Accessible f;
    f.open();
    ProfileRecord& r = f.record();
    r.setLoopColourEnabled(4, true);
    for (int stage = 0; stage < 4; ++stage) r.setStageEnabled(stage, true);
    f.rebuild();

    QAccessibleInterface* tick = f.at(layout::colourTick(5));
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->role(), QAccessible::CheckBox);
    EXPECT_TRUE(tick->state().checkable);
    EXPECT_TRUE(tick->state().checked);
    f.click(layout::colourTick(5));
    EXPECT_FALSE(tick->state().checked);
    EXPECT_TRUE(f.name(layout::colourSwatch(5)).endsWith(", off"));
    ASSERT_NE(f.at(layout::colourSwatch(5)), nullptr);
    EXPECT_TRUE(f.at(layout::colourSwatch(5))->state().disabled);

    f.click(layout::stageTick(2));
    EXPECT_TRUE(f.name(stageColumn(2)).endsWith(", disabled"));
    EXPECT_FALSE(f.at(layout::stageTick(2))->state().checked);

    EXPECT_TRUE(f.at(layout::kPage1Button)->state().selected);
    EXPECT_FALSE(f.at(layout::kPage2Button)->state().selected);
    r.setReportRate(2);
    f.rebuild();
    EXPECT_TRUE(f.at(layout::reportRateCell(2))->state().checked);
    EXPECT_FALSE(f.at(layout::reportRateCell(3))->state().checked);

    // An open list: its box says so, and the list is a child with the box's name.
    f.click(layout::buttonBox(3));
    EXPECT_TRUE(f.at(layout::buttonBox(3))->state().expanded);
    QAccessibleInterface* root = f.root();
    QAccessibleInterface* list = root->child(root->childCount() - 1);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Button 3");
    f.click(layout::buttonBox(3));
    EXPECT_FALSE(f.at(layout::buttonBox(3))->state().expanded);

    // The keyboard's focus: Tab goes on from the box clicked last.
    f.key(Qt::Key_Tab);
    QAccessibleInterface* box = f.at(layout::buttonBox(4));
    EXPECT_TRUE(box->state().focused);
    EXPECT_EQ(root->focusChild(), box);
    EXPECT_FALSE(f.at(layout::buttonBox(3))->state().focused);
}

TEST(WindowAccessible, ActionsWorkTheControlsAsTheKeyboardDoes) {
    Accessible f;
    CMurexDlg& w = f.open();
    ProfileRecord& r = f.record();

    QAccessibleInterface* tick = f.at(layout::colourTick(3));
    ASSERT_NE(tick, nullptr);
    const bool on = r.loopColourEnabledByte(2) != 0;
    QAccessibleActionInterface* actions = tick->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_FALSE(actions->actionNames().isEmpty());
    EXPECT_EQ(actions->actionNames().first(), QAccessibleActionInterface::toggleAction());
    actions->doAction(actions->actionNames().first());
    EXPECT_EQ(r.loopColourEnabledByte(2) != 0, !on);

    QAccessibleInterface* stage = f.at(stageColumn(1));
    ASSERT_NE(stage, nullptr);
    QAccessibleValueInterface* value = stage->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 1);
    EXPECT_EQ(value->maximumValue().toInt(), 12);
    EXPECT_EQ(value->currentValue().toInt(), r.dpiLevel(0) + 1);
    value->setCurrentValue(7);
    EXPECT_EQ(r.dpiLevel(0), 6);
    stage->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(r.dpiLevel(0), 7);
    EXPECT_EQ(stage->text(QAccessible::Value), "8");

    QAccessibleInterface* box = f.at(layout::buttonBox(2));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->actionInterface()->actionNames().first(),
              QAccessibleActionInterface::showMenuAction());
    box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(w.keySettingsPage()->openButton(), 2);

    QAccessibleInterface* tab = f.at(layout::kPage2Button);
    ASSERT_NE(tab, nullptr);
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(w.pageState(), 2);
    EXPECT_EQ(f.name({layout::sliderSegment(0, 1).left, layout::sliderSegment(0, 1).top,
                      layout::sliderSegment(0, 11).right, layout::sliderSegment(0, 11).bottom}),
              QStringLiteral("Mouse Speed, %1").arg(r.pointerSpeed()));
    // Without the desktop's settings the sliders are there, dimmed.
    QAccessibleInterface* slider =
        f.at({layout::sliderSegment(0, 1).left, layout::sliderSegment(0, 1).top,
              layout::sliderSegment(0, 11).right, layout::sliderSegment(0, 11).bottom});
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->state().disabled);
}

// What a screen reader hears as the keyboard works the page.
TEST(WindowAccessible, FocusMovesAndChangesAreAnnounced) {
    std::vector<std::pair<QAccessible::Event, QString>> heard;
    setAccessibleListener([&](QAccessibleEvent* event) {
        QAccessibleInterface* iface = event->accessibleInterface();
        heard.emplace_back(event->type(), iface ? iface->text(QAccessible::Name) : QString());
    });
    struct Reset {
        ~Reset() { setAccessibleListener({}); }
    } reset;
    Accessible f;
    CMurexDlg& w = f.open();
    ProfileRecord& r = f.record();
    r.setDpiLevel(1, 2);
    r.setStageEnabled(1, true);
    r.setLoopColourEnabled(0, false);
    f.rebuild();
    WindowFixture::pump();
    auto heardNow = [&](QAccessible::Event type, const QString& name) {
        WindowFixture::pump();
        for (const auto& [t, n] : heard)
            if (t == type && n == name) return true;
        return false;
    };
    auto tabTo = [&](const char* id) {
        for (int n = 0; n < 80; ++n) {
            const PaintedControls c = w.keyboard().controls();
            const int i = w.keyboard().focusIndex(c);
            if (i >= 0 && c[size_t(i)].id == QLatin1String(id)) return true;
            f.key(Qt::Key_Tab);
        }
        return false;
    };
    const QString button1 = QStringLiteral("Button 1: ") + w.captions().modeA[0];
    // The title bar's three buttons, the page tabs and Profiles come first.
    for (int n = 0; n < 7; ++n) f.key(Qt::Key_Tab);
    EXPECT_TRUE(heardNow(QAccessible::Focus, button1));

    ASSERT_TRUE(tabTo("stage2"));
    heard.clear();
    f.key(Qt::Key_Up);
    const QString dpi = QString::fromLatin1(DpiLevelText(0, 3));
    const QString stage = QStringLiteral("DPI stage 2, %1, enabled").arg(dpi);
    EXPECT_TRUE(heardNow(QAccessible::ValueChanged, stage));
    EXPECT_TRUE(heardNow(QAccessible::NameChanged, stage));

    f.key(Qt::Key_Tab);  // the stage's tick
    f.key(Qt::Key_Space);
    EXPECT_TRUE(heardNow(QAccessible::StateChanged, "Enable DPI stage 2"));
    EXPECT_TRUE(heardNow(QAccessible::NameChanged, "DPI stage 2, " + dpi + ", disabled"));

    // A row highlighted in an open list is where the keyboard is.
    ASSERT_TRUE(tabTo("effectMode"));
    f.key(Qt::Key_Space);
    heard.clear();
    f.key(Qt::Key_Home);
    EXPECT_TRUE(heardNow(QAccessible::Focus, "Standard Mode"));
}

// The nodes of the tree under iface that say they have the focus, each deepest one: a list
// with the keyboard says it has it, as its current item does, which is where it is.
QStringList focusedNodes(QAccessibleInterface* iface, int depth = 0) {
    QStringList out;
    if (!iface) return out;
    if (depth < 3)
        for (int i = 0; i < iface->childCount(); ++i)
            out << focusedNodes(iface->child(i), depth + 1);
    if (out.isEmpty() && iface->state().focused) out << iface->text(QAccessible::Name);
    return out;
}

// Wherever the keyboard is on the macro page, one node says it has the focus: a list's current
// item only while the list has the keyboard, the window only while none of its controls has it.
// Coming back to the window, its control with the focus is said again.
TEST(WindowAccessible, OneNodeHasTheFocusWhereverTheKeyboardIs) {
    std::vector<QString> said;
    setAccessibleListener([&](QAccessibleEvent* event) {
        if (event->type() != QAccessible::Focus) return;
        QAccessibleInterface* iface = event->accessibleInterface();
        said.push_back(iface ? iface->text(QAccessible::Name) : QString());
    });
    struct Reset {
        ~Reset() { setAccessibleListener({}); }
    } reset;
    Accessible f;
    test::writeFile(f.dir.filePath("record.ini"),
                    "[Run]\nItemCount=3\nItem0=A   Dn\nItem1=50 ms\nItem2=A   Up\n"
                    "[Jump]\nItemCount=2\nItem0=B   Dn\nItem1=80 ms\n");
    CMurexDlg& w = f.open();
    f.key(Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(w.pageState(), 2);
    auto* page = dynamic_cast<AdvancedSettingsPage*>(w.page());
    ASSERT_NE(page, nullptr);
    QListWidget& macros = *page->macroEditor().macroList();
    QListWidget& events = *page->macroEditor().eventList();
    ASSERT_EQ(macros.count(), 2);
    ASSERT_EQ(test::pickedRow(macros), 0);

    // Round the page with Tab: one node each time, the control with the keyboard.
    const int stops = int(w.keyboard().controls().size());
    for (int n = 0; n <= stops; ++n) {
        const PaintedControls c = w.keyboard().controls();
        const int i = w.keyboard().focusIndex(c);
        const QStringList focused = focusedNodes(f.root());
        SCOPED_TRACE(focused.join(" | ").toStdString());
        ASSERT_EQ(focused.size(), 1) << n;
        if (i >= 0 && !c[size_t(i)].widget) {
            EXPECT_EQ(focused.first(), c[size_t(i)].name);
            // The window around it does not say so too.
            EXPECT_FALSE(f.root()->state().focused);
        }
        f.key(Qt::Key_Tab);
    }

    // Into the event list with a click: its row has the focus, and nothing else; the macro
    // picked stays picked.
    test::clickAt(w, events.mapTo(&w, events.visualItemRect(events.item(1)).center()));
    ASSERT_TRUE(events.hasFocus());
    EXPECT_EQ(focusedNodes(f.root()), QStringList{"50 ms"});
    EXPECT_EQ(test::pickedRow(macros), 0);
    // Out of it again: its row stays picked, without the focus, and comes back with it.
    f.key(Qt::Key_Tab);
    EXPECT_FALSE(events.hasFocus());
    EXPECT_EQ(test::pickedRow(events), 1);
    EXPECT_EQ(focusedNodes(f.root()).size(), 1);
    EXPECT_FALSE(focusedNodes(f.root()).contains("50 ms"));
    events.setFocus();
    EXPECT_EQ(events.currentRow(), 1);
    EXPECT_EQ(focusedNodes(f.root()), QStringList{"50 ms"});

    // The window loses the keyboard and gets it back: its control is said last.
    f.key(Qt::Key_Tab);
    const QString control = focusedNodes(f.root()).value(0);
    ASSERT_FALSE(control.isEmpty());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    said.clear();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !said.empty() && said.back() == control; }))
        << (said.empty() ? "" : said.back().toStdString());
    EXPECT_EQ(focusedNodes(f.root()), QStringList{control});
}

// The icon's menu opened in the window from the keyboard is in the tree while it is open, as
// a child of the application, and starts on its first entry, which has the focus.
TEST(WindowAccessible, TheMenuOpenedFromTheKeyboardIsInTheTreeAtItsFirstEntry) {
    Accessible f;
    QMenu menu;
    QAction* off = menu.addAction("Off");
    off->setEnabled(false);
    menu.addSeparator();
    QAction* first = menu.addAction("Stage 1");
    menu.addAction("Stage 2");
    MainWindowServices services{DataPaths(f.dir.path()), &f.mouse, &f.messages, &f.notifier, true,
                                Language::English};
    services.menu = &menu;
    f.window = std::make_unique<CMurexDlg>(services);
    CMurexDlg& w = *f.window;
    w.initialise();
    w.onTrayClick();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(app, nullptr);
    const auto inTree = [&] {
        QAccessibleInterface* m = QAccessible::queryAccessibleInterface(&menu);
        const int i = app->indexOfChild(m);
        return i >= 0 && app->child(i) == m && m->parent() == app;
    };
    EXPECT_FALSE(inTree());

    // As the Menu key gives it.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(20, 20),
                          w.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&w, &key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    EXPECT_TRUE(inTree());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&menu)->role(), QAccessible::PopupMenu);
    // Past the entry that cannot be chosen and the separator.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.activeAction() != nullptr; }));
    EXPECT_EQ(menu.activeAction(), first);
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(&menu)->child(2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(QAccessible::Name), "Stage 1");
    EXPECT_TRUE(item->state().focused);
    menu.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }));
    EXPECT_FALSE(inTree());

    // Opened with the pointer, it starts on nothing, as menus do.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20),
                            w.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&w, &click);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    // What a zero timer would do has been done by now.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(menu.activeAction(), nullptr);
    menu.close();
}

}  // namespace
}  // namespace rx
