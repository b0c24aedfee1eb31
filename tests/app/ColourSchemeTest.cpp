// The fixed panel colour under light and dark desktop themes: every text drawn on it
// must stay readable, which the theme's own text colours are not on a dark desktop.
#include "AppColours.h"
#include "AppHarness.h"
#include "SchemeWidgets.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>

using namespace vidmora;
using vidmora::test::AppHarness;

namespace {

// Contrast ratio of two colours as the accessibility guidelines define it (1 to 21);
// 4.5 is their minimum for normal text, 3 for text that is off.
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& colour) {
        auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any drawn pixel of `widget` has against the panel colour: the
// core of the glyphs of its text, since frames and bevels stay close to the panel.
double drawn_contrast(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    double best = 1.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            best = std::max(best, contrast(image.pixelColor(x, y), panel_colour()));
        }
    }
    return best;
}

QPalette dark_theme() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::AlternateBase, QColor(50, 50, 54));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    dark.setColor(QPalette::Button, QColor(60, 60, 64));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(QPalette::Disabled, role, QColor(130, 130, 130));
    }
    return dark;
}

} // namespace

class ColourSchemeTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void textOnPanelsIsReadable_data() {
        QTest::addColumn<QPalette>("theme");
        QTest::newRow("light theme") << QApplication::style()->standardPalette();
        QTest::newRow("dark theme") << dark_theme();
    }

    void textOnPanelsIsReadable() {
        QFETCH(QPalette, theme);
        QApplication::setPalette(theme);
        AppHarness app;
        app.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.main.get()));

        // The colours the panel widgets are given, in each state.
        for (const char* name : test::kSchemeWidgets) {
            auto* widget = app.child<QWidget>(QString::fromLatin1(name));
            QVERIFY2(widget != nullptr, name);
            const QPalette& colours = widget->palette();
            for (auto background : {QPalette::Window, QPalette::Button, QPalette::Base}) {
                for (auto text : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
                    QVERIFY2(contrast(colours.color(QPalette::Active, background),
                                      colours.color(QPalette::Active, text)) >= 4.5,
                             name);
                    QVERIFY2(contrast(colours.color(QPalette::Disabled, background),
                                      colours.color(QPalette::Disabled, text)) >= 3.0,
                             name);
                }
            }
        }

        // The fields and lists keep the theme's own colours: its text on its base.
        for (const char* name : {"LinkAdvLUEdit", "AddAdvToolButton", "DownloadAdvComboBox",
                                 "AviAdvComboBox", "MainListView"}) {
            auto* widget = app.child<QWidget>(QString::fromLatin1(name));
            QVERIFY2(widget != nullptr, name);
            const QPalette& colours = widget->palette();
            QVERIFY2(contrast(colours.color(QPalette::Base), colours.color(QPalette::Text)) >= 4.5,
                     name);
            QVERIFY2(contrast(colours.color(QPalette::Button),
                              colours.color(QPalette::ButtonText)) >= 4.5,
                     name);
        }

        // What the style actually draws: labels, check boxes, commands that are on
        // (Exit) and off (Start, with an empty list).
        for (const char* name :
             {"SaveToHTMLabel", "DownloadHTMLabel", "SaveAsHTMLabel", "ExampleHTMLabel",
              "AutoCheckBox", "HQCheckBox", "ExitAdvToolButton", "StartAdvToolButton"}) {
            auto* widget = app.child<QWidget>(QString::fromLatin1(name));
            const double drawn = drawn_contrast(widget);
            QVERIFY2(drawn >= (widget->isEnabled() ? 4.5 : 3.0),
                     qPrintable(QStringLiteral("%1: contrast %2").arg(name).arg(drawn)));
        }

        // The wait window, shown over the main window without taking the focus, and the
        // information window.
        app.wait->show_over(app.main.get());
        QVERIFY(QTest::qWaitForWindowExposed(app.wait.get()));
        app.info->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.info.get()));
        for (QWidget* window : std::initializer_list<QWidget*>{app.wait.get(), app.info.get()}) {
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (label->isVisible()) {
                    const double drawn = drawn_contrast(label);
                    QVERIFY2(
                        drawn >= 4.5,
                        qPrintable(
                            QStringLiteral("%1: contrast %2").arg(label->objectName()).arg(drawn)));
                }
            }
        }
        app.wait->finish();
    }
};

QTEST_MAIN(ColourSchemeTest)
#include "ColourSchemeTest.moc"
