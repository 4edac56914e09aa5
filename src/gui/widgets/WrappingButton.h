#pragma once

#include <QCheckBox>
#include <QRadioButton>

class QStyleOptionButton;

// A check box or choice whose text wraps into lines where one line would take
// more than half the screen's width, so that a dialog with a long caption fits
// a small or scaled screen (Qt's own keep their text in one line, however
// long). The indicator stands by the first line; the whole area takes clicks.
template <class Button> class WrappingButton : public Button
{
public:
    explicit WrappingButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return this->rect().contains(pos); }

private:
    QStyleOptionButton styleOption(int width) const;
    // Where the text goes in a button of that width; as high as one line.
    QRect textArea(int width) const;
    // The size of the whole button around a text of that size.
    QSize aroundText(const QSize &text) const;
    QSize textSize(int width) const;
    int textFlags() const;
};

extern template class WrappingButton<QCheckBox>;
extern template class WrappingButton<QRadioButton>;
