// Draws the picture of the sample card: a black oval on a transparent
// background, a globe at its right, the word Japan in yellow italic serif
// letters across it and a small red heart above the J. 300 x 208 pixels, PNG
// with an alpha channel. Usage: make-sample-picture <output.png>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

void drawGlobe(QPainter& p, QPointF centre, qreal radius)
{
    QRadialGradient sea(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    sea.setColorAt(0, QColor(120, 190, 255));
    sea.setColorAt(1, QColor(10, 60, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawEllipse(centre, radius, radius);

    // A few land masses, clipped to the sphere.
    QPainterPath sphere;
    sphere.addEllipse(centre, radius, radius);
    p.save();
    p.setClipPath(sphere);
    p.setBrush(QColor(70, 160, 80));
    const QPointF land[][2] = {
        {{-0.45, -0.35}, {0.35, 0.28}}, {{0.25, -0.1}, {0.22, 0.4}}, {{-0.1, 0.45}, {0.3, 0.16}}};
    for (const auto& l : land)
        p.drawEllipse(centre + l[0] * radius, l[1].x() * radius, l[1].y() * radius);
    p.restore();

    // Meridians and parallels.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 240, 255, 170), 1.2));
    for (qreal k : {0.35, 0.75})
        p.drawEllipse(centre, radius * k, radius);
    p.drawLine(centre - QPointF(0, radius), centre + QPointF(0, radius));
    for (qreal lat : {-0.5, 0.0, 0.5}) {
        const qreal y = centre.y() + lat * radius;
        const qreal half = std::sqrt(1 - lat * lat) * radius;
        p.drawLine(QPointF(centre.x() - half, y), QPointF(centre.x() + half, y));
    }
    p.setPen(QPen(QColor(200, 220, 255), 1.5));
    p.drawEllipse(centre, radius, radius);
}

void drawHeart(QPainter& p, QPointF centre, qreal size)
{
    // Two lobes meeting in a notch at the top and a tip at the bottom.
    const qreal s = size / 2;
    QPainterPath heart;
    heart.moveTo(centre + QPointF(0, s));
    heart.cubicTo(centre + QPointF(-0.1 * s, 0.7 * s), centre + QPointF(-s, 0.15 * s),
                  centre + QPointF(-s, -0.35 * s));
    heart.cubicTo(centre + QPointF(-s, -1.1 * s), centre + QPointF(-0.1 * s, -1.1 * s),
                  centre + QPointF(0, -0.55 * s));
    heart.cubicTo(centre + QPointF(0.1 * s, -1.1 * s), centre + QPointF(s, -1.1 * s),
                  centre + QPointF(s, -0.35 * s));
    heart.cubicTo(centre + QPointF(s, 0.15 * s), centre + QPointF(0.1 * s, 0.7 * s),
                  centre + QPointF(0, s));
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(230, 20, 30));
    p.drawPath(heart);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QImage image(300, 208, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The oval.
    const QRectF oval(3, 18, 294, 172);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(oval);

    drawGlobe(p, QPointF(222, 104), 60);

    // The word, with a thin dark edge so it reads over the globe as well.
    QFont font("Liberation Serif");
    font.setStyleHint(QFont::Serif);
    font.setItalic(true);
    font.setBold(true);
    font.setPixelSize(72);
    const QString word = QStringLiteral("Japan");
    const QFontMetricsF metrics(font);
    const qreal left = 150 - metrics.horizontalAdvance(word) / 2;
    const qreal baseline = 132;
    QPainterPath text;
    text.addText(left, baseline, font, word);
    p.setPen(QPen(QColor(60, 40, 0), 2));
    p.setBrush(QColor(255, 215, 0));
    p.drawPath(text);

    // The heart above the J: the J's top leans right with the italic slant.
    const QRectF j = metrics.tightBoundingRect(QStringLiteral("J"));
    const QPointF heartCentre(left + j.right() - j.width() * 0.25, baseline + j.top() - 14);
    drawHeart(p, heartCentre, 18);

    p.end();
    if (!image.convertToFormat(QImage::Format_ARGB32)
             .save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
