// The window's own colours under a light and a dark desktop palette: on a
// grab of the main window with the project settings page, the text of every
// label, group title, check box and task pane item stands out from the
// background around it with a contrast ratio of at least 4.5, also when the
// palette changes while the window is open.
#include "core/project/Project.h"
#include "core/ui/UserInterface.h"
#include "gui/MainWindow.h"
#include "gui/pages/ProjektPage.h"
#include "gui/widgets/Colours.h"
#include "gui/widgets/TaskItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A dark scheme as desktops ship it (Breeze Dark's colours).
QPalette darkPalette()
{
    const QColor window(49, 54, 59);
    const QColor view(35, 38, 41);
    const QColor text(239, 240, 241);
    QPalette palette(text, window);
    palette.setColor(QPalette::Base, view);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(161, 169, 177));
    return palette;
}

// Where a widget draws its text, in its own coordinates.
QRect textRect(QWidget *widget)
{
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                            box);
    }
    if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    }
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->contentsRect();
    // A task item keeps a padding of a few pixels around its text.
    return widget->rect().adjusted(3, 2, -3, -2);
}

QString shownText(const QWidget *widget)
{
    return widget->property(qobject_cast<const QGroupBox *>(widget) ? "title" : "text").toString();
}

// The colours of the one-pixel ring just outside area: the background the
// text stands on.
QList<QRgb> ringAround(const QImage &image, const QRect &area)
{
    const QRect ring = area.adjusted(-1, -1, 1, 1);
    QList<QRgb> colours;
    for (int x = ring.left(); x <= ring.right(); ++x)
        colours << image.pixel(x, ring.top()) << image.pixel(x, ring.bottom());
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        colours << image.pixel(ring.left(), y) << image.pixel(ring.right(), y);
    return colours;
}

QRgb mostCommon(const QList<QRgb> &colours)
{
    QHash<QRgb, int> counts;
    for (QRgb colour : colours)
        ++counts[colour];
    QRgb common = colours.constFirst();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(common))
            common = it.key();
    return common;
}

// The text's own colour: of the pixels inside area, the one that stands out
// most from the background (the edges of glyphs are mixed with it).
QColor textColour(const QImage &image, const QRect &area, const QColor &background)
{
    QColor text = background;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Colours::contrast(image.pixel(x, y), background) >
                Colours::contrast(text, background))
                text = image.pixel(x, y);
    return text;
}

} // namespace

class TestColours : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readableText_data();
    void readableText();

private:
    QPalette m_desktop;
};

void TestColours::initTestCase()
{
    m_desktop = QApplication::palette();
}

void TestColours::readableText_data()
{
    QTest::addColumn<QPalette>("atStart");
    QTest::addColumn<QPalette>("shown");
    QTest::newRow("hell") << m_desktop << m_desktop;
    QTest::newRow("dunkel") << darkPalette() << darkPalette();
    // The desktop switches its scheme while the window is open.
    QTest::newRow("hell, dann dunkel") << m_desktop << darkPalette();
    QTest::newRow("dunkel, dann hell") << darkPalette() << m_desktop;
}

void TestColours::readableText()
{
    QFETCH(QPalette, atStart);
    QFETCH(QPalette, shown);
    QApplication::setPalette(atStart);
    const ScopedRunState runState;
    Project project;
    MainWindow window(project);
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.projektPage->isVisible());
    QApplication::setPalette(shown);
    // The widgets take the new palette from posted events.
    QTRY_COMPARE(window.projektPage->palette().color(QPalette::WindowText),
                 shown.color(QPalette::WindowText));
    const QImage grab = window.grab().toImage();
    const qreal ratio = window.devicePixelRatioF();

    QList<QWidget *> texts;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->isVisible() &&
            (qobject_cast<QLabel *>(widget) || qobject_cast<QGroupBox *>(widget) ||
             qobject_cast<QCheckBox *>(widget) || qobject_cast<TaskItem *>(widget)))
            texts << widget;
    }
    QVERIFY(texts.size() >= 15);
    QStringList unreadable;
    for (QWidget *widget : std::as_const(texts)) {
        const QRect local = textRect(widget);
        const QRect area(QPoint(widget->mapTo(&window, local.topLeft()) * ratio),
                         local.size() * ratio);
        const QList<QRgb> ring = ringAround(grab, area);
        const QColor text = textColour(grab, area, mostCommon(ring));
        // The worst place: a band's gradient counts at its lightest and darkest.
        const QRgb worst = *std::min_element(ring.cbegin(), ring.cend(), [&](QRgb a, QRgb b) {
            return Colours::contrast(text, a) < Colours::contrast(text, b);
        });
        const qreal contrast = Colours::contrast(text, worst);
        if (contrast < 4.5)
            unreadable << u"\"%1\": %2 auf %3, Kontrast %4"_s.arg(
                shownText(widget), text.name(), QColor(worst).name(),
                QString::number(contrast, 'f', 2));
    }
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(u"; "_s)));
}

QTEST_MAIN(TestColours)
#include "tst_colours.moc"
