#include "appcommons/baseform.h"

#include "test_app.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(CenterOnDesktop, Formulas) {
    const struct {
        QRect desktop;
        QSize form;
        bool mdi;
        QSize client;
        QPoint expected;
    } cases[] = {
        // 1920 / 2 + 0 - 801 / 2 = 960 - 400; 1080 / 2 - 601 / 2 = 540 - 300.
        {{0, 0, 1920, 1080}, {801, 601}, false, {}, {560, 240}},
        // The desktop spans a monitor left of the primary one.
        {{-1280, 0, 3200, 1200}, {400, 300}, false, {}, {-1280 + 1600 - 200, 450}},
        // Wider and taller than the desktop: kept at its left and top edges.
        {{-100, -50, 1024, 768}, {2000, 900}, false, {}, {-100, -50}},
        // MDI child: centred in the main form's client area, then clamped to the desktop.
        {{0, 0, 1920, 1080}, {300, 201}, true, {1001, 700}, {350, 249}},
        {{0, 0, 1920, 1080}, {1200, 800}, true, {1001, 700}, {0, 0}},
        // Negative differences divide toward zero before the clamp.
        {{-500, -500, 1920, 1080}, {1004, 703}, true, {1001, 700}, {-1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CenteredFormPosition(c.desktop, c.form, c.mdi, c.client), c.expected)
            << c.form.width() << "x" << c.form.height();
}

TEST(BaseForm, FindParentFormWalksUpFromTheControlsParent) {
    testApp();
    TBaseForm form;
    auto* panel = new QWidget(&form);
    auto* label = new QLabel(panel);
    auto* direct = new QLabel(&form);
    QWidget other; // a plain window holding a base form as a child widget
    auto* inner = new TBaseForm(&other);
    inner->setWindowFlags(Qt::Widget);
    auto* deep = new QLabel(inner);

    EXPECT_EQ(form.FindParentForm(direct), &form);
    EXPECT_EQ(form.FindParentForm(label), &form);
    EXPECT_EQ(form.FindParentForm(&form), nullptr); // starts at the parent
    QLabel orphan;
    EXPECT_EQ(form.FindParentForm(&orphan), nullptr);
    EXPECT_EQ(form.FindParentForm(nullptr), nullptr);
    // The form it is called on plays no part; a form placed inside another window is still
    // the nearest form.
    EXPECT_EQ(form.FindParentForm(deep), inner);
    auto* besideInner = new QLabel(&other);
    EXPECT_EQ(form.FindParentForm(besideInner), &other);
    EXPECT_EQ(form.FindParentBaseForm(deep), inner);
    EXPECT_EQ(form.FindParentBaseForm(label), &form);
    EXPECT_EQ(inner->FindParentBaseForm(inner), nullptr);
}

TEST(BaseForm, CenterOnDesktopMovesTheFormKeepingItsSize) {
    testApp();
    TBaseForm form;
    form.resize(200, 100);
    form.CenterOnDesktop();
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_EQ(form.frameGeometry().topLeft(),
              CenteredFormPosition(desktop, form.frameGeometry().size(), false, {}));
    EXPECT_EQ(form.size(), QSize(200, 100));
}

TEST(BaseForm, MakeActiveRestoresAMinimisedForm) {
    testApp();
    TBaseForm form;
    form.showMinimized();
    form.MakeActive();
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());
}

} // namespace
