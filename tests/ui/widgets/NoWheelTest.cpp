/*
 * Checks that a wheel turn over the NoWheel boxes leaves their value alone and reaches the scroll
 * area around them. Each case builds its box inside a tall page, records the value and the scroll
 * position, sends one synthetic wheel event and compares both. A standard spin box given the same
 * event serves as the control.
 */
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelDoubleSpinBox.h"
#include "ui/widgets/NoWheelSpinBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QSpontaneKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace {
// Turns the wheel one notch down over the widget's centre, as the window
// system would deliver it (only such events travel on to the parent).
void turnWheel(QWidget *target)
{
    const QPointF local(target->width() / 2.0, target->height() / 2.0);
    // An angle delta of 120 is one notch of a common wheel; the minus sign turns it towards the
    // user, which scrolls down.
    QWheelEvent event(local, target->mapToGlobal(local.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // QEvent has no public setter for this flag, so the Qt Test helper class sets it.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

struct BoxCase
{
    const char *name;
    std::function<QWidget *(QWidget *)> make;
    // Reads the value as a double so that one loop can compare all the boxes. The cast inside is
    // unchecked, so it must match the type that make builds.
    std::function<double(QWidget *)> value;
};
}

TEST(NoWheelBoxes, TheWheelScrollsThePageAndLeavesTheValue)
{
    const BoxCase cases[] = {
        {"combo",
         [](QWidget *parent) {
             auto *box = new NoWheelComboBox(parent);
             box->addItems({"a", "b", "c"});
             // The middle entry leaves room to move either way, so a wheel step could not be
             // hidden by the end of the list.
             box->setCurrentIndex(1);
             return static_cast<QWidget *>(box);
         },
         [](QWidget *w) { return double(static_cast<QComboBox *>(w)->currentIndex()); }},
        {"spin",
         [](QWidget *parent) {
             auto *box = new NoWheelSpinBox(parent);
             box->setRange(0, 100);
             box->setValue(50);
             return static_cast<QWidget *>(box);
         },
         [](QWidget *w) { return double(static_cast<QSpinBox *>(w)->value()); }},
        {"double spin",
         [](QWidget *parent) {
             auto *box = new NoWheelDoubleSpinBox(parent);
             box->setRange(0, 100);
             box->setValue(50.5);
             return static_cast<QWidget *>(box);
         },
         [](QWidget *w) { return static_cast<QDoubleSpinBox *>(w)->value(); }},
    };
    for (const auto &c : cases) {
        QScrollArea area;
        area.resize(200, 200);
        auto *page = new QWidget;
        page->setMinimumHeight(2000);
        auto *layout = new QVBoxLayout(page);
        QWidget *box = c.make(page);
        layout->addWidget(box);
        layout->addStretch();
        // The area takes ownership of the page, so the page and its box are destroyed with it at
        // the end of each pass.
        area.setWidget(page);
        area.show();
        // Lets the layout and the scroll bar's range settle before the starting values are read.
        QApplication::processEvents();
        box->setFocus();

        const double before = c.value(box);
        const int scrollBefore = area.verticalScrollBar()->value();
        turnWheel(box);
        EXPECT_EQ(c.value(box), before) << c.name;
        // An unchanged value alone would also fit an event that was lost; the moved scroll bar
        // shows that it travelled on to the area.
        EXPECT_GT(area.verticalScrollBar()->value(), scrollBefore) << c.name;
    }
}

TEST(NoWheelBoxes, APlainBoxWouldHaveChanged)
{
    // The control case: the same wheel turn does change a standard spin box.
    QSpinBox plain;
    plain.setRange(0, 100);
    plain.setValue(50);
    plain.show();
    plain.setFocus();
    QApplication::processEvents();
    turnWheel(&plain);
    EXPECT_NE(plain.value(), 50);
}
