// The style sheet names only classes the program has (with a meta-object, or a selector
// could never match) and only images that exist.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QImage>
#include <QSet>
#include <QStyleFactory>

#include "ui_double_spin_box.h"

namespace {

QString read(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// class name -> the text of the header that declares it
QMap<QString, QString> declared_classes()
{
    QMap<QString, QString> classes;
    const QRegularExpression decl("class\\s+(ui_\\w+_t)\\s*(:|\\{)");
    QDirIterator it(TARVEX_SOURCE_DIR "/src", {"*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString text = read(it.next());
        auto matches = decl.globalMatch(text);
        while (matches.hasNext()) {
            const auto m = matches.next();
            // The class body: from its declaration to the next class declaration.
            const int start = m.capturedStart();
            const int next = text.indexOf(QRegularExpression("\\nclass\\s+\\w+"), start + 1);
            classes.insert(m.captured(1), text.mid(start, next < 0 ? -1 : next - start));
        }
    }
    return classes;
}

}  // namespace

TEST(style_sheet, selectors_name_classes_with_a_meta_object_and_images_exist)
{
    const QString sheet = read(TARVEX_SOURCE_DIR "/resources/qss/windows_ui.qss");
    ASSERT_FALSE(sheet.isEmpty());
    const QMap<QString, QString> classes = declared_classes();
    QSet<QString> used;
    auto names = QRegularExpression("\\bui_\\w+_t\\b").globalMatch(sheet);
    while (names.hasNext())
        used.insert(names.next().captured(0));
    ASSERT_GE(used.size(), 15);
    for (const QString& name : used) {
        ASSERT_TRUE(classes.contains(name)) << name.toStdString() << " is not a class of the program";
        EXPECT_TRUE(classes[name].contains("Q_OBJECT")) << name.toStdString() << " has no meta-object";
    }
    auto urls = QRegularExpression("url\\((:[^)]+)\\)").globalMatch(sheet);
    int images = 0;
    while (urls.hasNext()) {
        const QString path = urls.next().captured(1);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        ++images;
    }
    EXPECT_GE(images, 25);
}

TEST(style_sheet, spin_boxes_show_no_stray_arrow_over_their_value)
{
    // A whole window in the program's look: the box's edit area is its background colour
    // between the text and the arrows, focused or not.
    QWidget window;
    window.setStyle(QStyleFactory::create("Fusion"));
    window.setStyleSheet(read(":/qss/windows_ui.qss"));
    auto* box = new ui_double_spin_box_t(&window);
    box->setStyle(window.style());
    box->setGeometry(0, 0, 150, 28);
    box->setValue(0.5);
    window.resize(150, 28);
    window.show();
    for (bool focused : {false, true}) {
        if (focused)
            box->setFocus();
        QApplication::processEvents();
        QImage image(150, 28, QImage::Format_ARGB32);
        box->render(&image);
        const QColor ground = image.pixelColor(125, 3);
        // Right of the value's text, left of the arrows.
        const int from = 12 + QFontMetrics(box->font()).horizontalAdvance(box->text());
        ASSERT_LT(from, 120);
        int stray = 0;
        for (int y = 6; y < 22; ++y)
            for (int x = from; x < 125; ++x)
                stray += image.pixelColor(x, y) != ground;
        EXPECT_EQ(stray, 0) << (focused ? "focused" : "not focused");
    }
}
