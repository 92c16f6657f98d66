#pragma once
// Base of every chart element: a frame that knows its parent item and child items and
// carries named attributes (colours, pens, fonts) that the style sheet can override.
// Only the plot item opens a painter; it asks each item to draw itself through paint().

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QVariant>

class QPainter;

class ui_vchart_graphics_t : public QFrame {
    Q_OBJECT
public:
    explicit ui_vchart_graphics_t(ui_vchart_graphics_t* parent_item = nullptr, QWidget* parent = nullptr);

    virtual void paint(QPainter* painter);
    virtual bool item_event(QEvent* event);
    virtual void request_update();

    ui_vchart_graphics_t* parent_item() const { return m_parentItem; }
    void set_parent_item(ui_vchart_graphics_t* item);
    QList<ui_vchart_graphics_t*> child_items() const;
    ui_vchart_graphics_t* root_item();

    void set_attribute(const QString& name, const QVariant& value);
    QVariant get_attribute(const QString& name) const { return m_attributes.value(name); }

signals:
    void sig_resized();
    void sig_attribute_changed(QString attrName);

protected:
    // What the item itself draws, in its own coordinates, before its children.
    virtual void _draw(QPainter* painter);
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ui_vchart_graphics_t> m_parentItem;
    QList<QPointer<ui_vchart_graphics_t>> m_childItems;
    QMap<QString, QVariant> m_attributes;
};
