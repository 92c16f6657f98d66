// Test helper: grabs the whole X screen to a PNG and checks that the spectrum curve (the
// yellow trace of the first tab) is on it. Exit 0 when enough curve pixels are found.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tarvex-grab OUTPUT.png\n");
        return 2;
    }
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (!image.save(argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    long yellow = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    std::printf("curve pixels: %ld\n", yellow);
    return yellow > 500 ? 0 : 1;
}
