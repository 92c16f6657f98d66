#pragma once
// The bit pattern editor's text field: only 0 and 1 get in, from keys, the clipboard, the
// middle button and dropped files; faint guide lines mark every eight characters.
//
// Patterns of ten million bits are ordinary (PN23 is 8 M), so this is no text document: the
// bits are one string (shared with the caller, never converted), rows are a whole number of
// 8-bit groups wide, and only the rows on screen are laid out and painted. Every edit is one
// move of the characters behind it.

#include <QAbstractScrollArea>
#include <QString>
#include <vector>

class ui_user_pattern_text_edit_t : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ui_user_pattern_text_edit_t(QWidget* parent = nullptr);

    static bool is_clipboard_pattern();
    // x positions of the guide lines for a viewport of this width.
    QVector<int> guide_positions(int viewport_width) const;

    QString toPlainText() const { return m_bits; }
    // Takes a pattern (anything else is ignored); the caret goes to the start, undo is emptied.
    void setPlainText(const QString& text);
    int length() const { return m_bits.size(); }
    int cursor_position() const { return m_cursor; }
    // Moves the caret; with keep_anchor the selection stretches to it.
    void set_cursor_position(int position, bool keep_anchor = false);
    QString selected_text() const;
    // True once the text is this editor's own copy (a large one shared with the caller is
    // copied on another thread after it arrives, so that the first edit need not copy it).
    bool owns_text() const { return m_bits.isDetached() || m_bits.isEmpty(); }
    // Characters per row for the present width: whole groups of eight.
    int columns() const;
    int first_visible_row() const;

public slots:
    void clear();
    void select_all();
    void cut();
    void copy();
    void paste();
    void undo();
    void redo();

signals:
    void textChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct edit_t {
        int at;
        QString removed;
        QString inserted;
    };
    static constexpr int MARGIN = 4;
    static constexpr size_t MOST_UNDO = 200;

    void _own_in_background();
    void _replace_selection(const QString& with);
    void _replace(int from, int to, const QString& with, std::vector<edit_t>* record);
    void _insert_text(const QString& text);
    bool _move_key(QKeyEvent* event);
    void _update_scroll();
    void _ensure_visible(int position);
    int _position_at(const QPoint& point) const;
    QPointF _point_of(int position) const;
    double _char_width() const;
    int _line_height() const;
    int _visible_rows() const;

    QString m_bits;  // '0' and '1'
    int m_cursor = 0;
    int m_anchor = 0;   // the selection runs between anchor and cursor
    quint64 m_generation = 0;  // counts changes of the text, so a late copy is not taken
    bool m_dragging = false;
    std::vector<edit_t> m_undo;
    std::vector<edit_t> m_redo;
};
