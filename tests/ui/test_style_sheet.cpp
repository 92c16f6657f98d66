// The style sheet names only classes the program has (with a meta-object, or a selector
// could never match) and only images that exist.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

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
