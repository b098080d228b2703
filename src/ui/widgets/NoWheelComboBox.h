#pragma once

#include "ui/widgets/WrappingComboBox.h"

// A QComboBox that ignores the mouse wheel: the event goes on to the parent,
// so a surrounding scroll area scrolls and the value stays as it was. Its shown choice wraps
// where the box is narrow (see WrappingComboBox).
class NoWheelComboBox : public WrappingComboBox
{
    Q_OBJECT
public:
    explicit NoWheelComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
