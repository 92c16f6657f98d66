#pragma once
// Kit label: 28 pixels high; can elide its text to its width, showing the full text as
// tool tip when cut. Set its text with set_text, not setText.

#include <QLabel>

class ui_label_t : public QLabel {
    Q_OBJECT
public:
    explicit ui_label_t(QWidget* parent = nullptr);
    ui_label_t(const QString& text, QWidget* parent = nullptr);

    void set_text(const QString& text);
    void set_elide_enabled(bool enabled);
    const QString& full_text() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _apply_text();

    QString m_fullText;
    bool m_elide = false;
};
