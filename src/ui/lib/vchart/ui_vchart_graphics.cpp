/*
 * Keeps a tree of chart items beside Qt's widget tree and sends painting and events down it. paint
 * draws an item and then its children with one shared painter, while request_update climbs to the
 * root, because the items' own paint events draw nothing. Attribute changes are announced by
 * signal, so subclasses can refresh.
 */
#include "ui_vchart_graphics.h"

#include <QPainter>

ui_vchart_graphics_t::ui_vchart_graphics_t(ui_vchart_graphics_t* parent_item, QWidget* parent)
    : QFrame(parent ? parent : parent_item)
{
    set_parent_item(parent_item);
}

void ui_vchart_graphics_t::set_parent_item(ui_vchart_graphics_t* item)
{
    // Leaving the old parent's list first keeps an item from being painted under two parents.
    if (m_parentItem)
        m_parentItem->m_childItems.removeAll(this);
    m_parentItem = item;
    if (item && !item->m_childItems.contains(this))
        item->m_childItems.append(this);
}

QList<ui_vchart_graphics_t*> ui_vchart_graphics_t::child_items() const
{
    QList<ui_vchart_graphics_t*> items;
    // Entries are guarded pointers that turn null when a child is deleted; those are skipped.
    for (const auto& child : m_childItems)
        if (child)
            items.append(child);
    return items;
}

ui_vchart_graphics_t* ui_vchart_graphics_t::root_item()
{
    ui_vchart_graphics_t* item = this;
    while (item->m_parentItem)
        item = item->m_parentItem;
    return item;
}

void ui_vchart_graphics_t::paint(QPainter* painter)
{
    _draw(painter);
    for (ui_vchart_graphics_t* child : child_items()) {
        // Saving and restoring confines a child's offset and pen to that child.
        painter->save();
        painter->translate(child->pos());
        child->paint(painter);
        painter->restore();
    }
}

void ui_vchart_graphics_t::_draw(QPainter*) {}

bool ui_vchart_graphics_t::item_event(QEvent* event)
{
    // The first child to return true ends the search, so earlier children take precedence.
    for (ui_vchart_graphics_t* child : child_items())
        if (child->item_event(event))
            return true;
    return false;
}

void ui_vchart_graphics_t::request_update()
{
    root_item()->update();
}

void ui_vchart_graphics_t::set_attribute(const QString& name, const QVariant& value)
{
    // value() returns an invalid variant for a missing name, so contains() is needed to let an
    // invalid value be stored the first time.
    if (m_attributes.value(name) == value && m_attributes.contains(name))
        return;
    m_attributes.insert(name, value);
    emit sig_attribute_changed(name);
}

void ui_vchart_graphics_t::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    emit sig_resized();
}

void ui_vchart_graphics_t::paintEvent(QPaintEvent*)
{
    // Items draw through the plot item's painter; their own surface stays transparent.
}
