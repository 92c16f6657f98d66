#pragma once
// The bit pattern editor's text field: only 0 and 1 get in, from keys, the clipboard,
// the middle button and dropped files; faint guide lines mark every eight characters.

#include <QPlainTextEdit>

class ui_user_pattern_text_edit_t : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ui_user_pattern_text_edit_t(QWidget* parent = nullptr);

    // True for the empty text and for text of only 0 and 1.
    static bool is_pattern(const QString& text);
    static bool is_clipboard_pattern();
    // x positions of the guide lines for a viewport of this width.
    QVector<int> guide_positions(int viewport_width) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
