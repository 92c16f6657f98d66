#pragma once
// Kit spin box: 28 pixels high; announces every step (arrows, keys, wheel) with
// sig_stepped so that panels can commit a stepped value at once. A typed number outside
// the range is kept while typing and takes the nearest limit on Return or focus-out (the
// toolkit's own box would drop the keystroke, or quietly go back to the old value).

#include <QSpinBox>

class ui_spin_box_t : public QSpinBox {
    Q_OBJECT
public:
    explicit ui_spin_box_t(QWidget* parent = nullptr);
    void stepBy(int steps) override;
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& input) const override;
    // Engineering forms too: "1.5M", "1.5e6", "250k".
    int valueFromText(const QString& text) const override;
    // What the last commit of typed text did when it was not taken as typed (empty else).
    const QString& last_note() const { return m_note; }

signals:
    void sig_stepped(int steps);

private:
    mutable QString m_note;
};
