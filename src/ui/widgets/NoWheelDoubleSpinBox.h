#pragma once

#include <QDoubleSpinBox>

// A QDoubleSpinBox that ignores the mouse wheel: the event goes on to the parent,
// so a surrounding scroll area scrolls and the value stays as it was.
class NoWheelDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit NoWheelDoubleSpinBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
