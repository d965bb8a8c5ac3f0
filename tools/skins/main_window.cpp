#include "main_window.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "paint.h"
#include "skin/layout.h"

namespace rx::skins {

namespace {

constexpr int kMainW = 880, kMainH = 660;
constexpr int kChromeH = 28;        // title bar: skins, hide and exit buttons at y 5..23
constexpr int kHeaderBottom = 118;  // page buttons at y 55..95, page title at y 50..100

void footer(QPainter& p, const Palette& pal) {
    // Tray behind OK / Apply / Cancel (x 513..826, y 609..630) and the web link strip
    // (x 260..450, y 628..646).
    const QRectF band(0, 598, kMainW, kMainH - 598);
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, alpha(pal.headerBottom, 200));
    g.setColorAt(1, alpha(pal.headerBottom, 255));
    p.fillRect(band.adjusted(1, 0, -1, -1), g);
    p.fillRect(QRectF(1, 598, kMainW - 2, 1), alpha(kBlack, 140));
    p.fillRect(QRectF(1, 599, kMainW - 2, 1), alpha(kWhite, pal.highlightAlpha));
    well(p, pal,
         QRect(QPoint(layout::kOk.left, layout::kOk.top),
               QPoint(layout::kCancel.right - 1, layout::kCancel.bottom - 1))
             .adjusted(-5, -4, 5, 4),
         5);
    // Underline of the web link.
    QLinearGradient ul(layout::kWebLink.left, 0, layout::kWebLink.right, 0);
    ul.setColorAt(0, alpha(pal.accent, 0));
    ul.setColorAt(0.5, alpha(pal.accent, 150));
    ul.setColorAt(1, alpha(pal.accent, 0));
    p.fillRect(QRectF(layout::kWebLink.left, layout::kWebLink.bottom, layout::kWebLink.width(), 1),
               ul);
}

// A stylised top view of the mouse. Its parts sit at the heights of the seven button boxes
// (x 252.., rows 186 + 23k, 21 high), so each leader line runs straight across to its box.
void mouseIllustration(QPainter& p, const Palette& pal) {
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = 120, top = 168, bottom = 482, half = 64;
    auto boxY = [](int k) {
        const layout::Box box = layout::buttonBox(k + 1);
        return (box.top + box.bottom) / 2.0;
    };
    // Spotlight behind the mouse.
    QRadialGradient spot(QPointF(cx, 320), 175);
    spot.setColorAt(0, alpha(pal.accent, 46));
    spot.setColorAt(0.5, alpha(pal.accent, 14));
    spot.setColorAt(1, alpha(pal.accent, 0));
    p.fillRect(QRectF(0, kHeaderBottom + 1, 242, 470), spot);
    // Floor rings.
    p.setPen(QPen(alpha(pal.accent, 70), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(cx, bottom + 8), 96, 17);
    p.setPen(QPen(alpha(pal.accent, 35), 1));
    p.drawEllipse(QPointF(cx, bottom + 8), 114, 23);

    QPainterPath body;
    body.moveTo(cx, top);
    body.cubicTo(cx + half * 0.9, top, cx + half, top + 60, cx + half * 0.97, top + 140);
    body.cubicTo(cx + half * 1.04, top + 230, cx + half * 1.0, bottom, cx, bottom);
    body.cubicTo(cx - half * 1.0, bottom, cx - half * 1.04, top + 230, cx - half * 0.97, top + 140);
    body.cubicTo(cx - half, top + 60, cx - half * 0.9, top, cx, top);
    softShadow(p, body.boundingRect().adjusted(6, 14, -6, 6), 60, 9, QPointF(0, 8),
               alpha(kBlack, pal.shadowAlpha + 40));

    // RGB light strip around the shell.
    glowPath(p, body, alpha(pal.accent, 230), 4, 5);
    QLinearGradient shell(QPointF(cx - half, top), QPointF(cx + half, bottom));
    shell.setColorAt(0, pal.mouseTop);
    shell.setColorAt(0.55, mix(pal.mouseTop, pal.mouseBottom, 0.6));
    shell.setColorAt(1, pal.mouseBottom);
    p.fillPath(body, shell);
    p.setPen(QPen(alpha(pal.accentBright, 200), 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);

    // Button seam, the split between the buttons and the palm, specular light, grip ribs.
    const double split = 356;
    p.save();
    p.setClipPath(body);
    QPainterPath seam;
    seam.moveTo(cx - half - 4, split + 10);
    seam.cubicTo(cx - 30, split - 6, cx + 30, split - 6, cx + half + 4, split + 10);
    p.setPen(QPen(alpha(kBlack, 170), 2));
    p.drawPath(seam);
    p.setPen(QPen(alpha(kWhite, 40), 1));
    p.drawPath(seam.translated(0, 1.5));
    p.setPen(QPen(alpha(kBlack, 170), 2));
    p.drawLine(QPointF(cx, top), QPointF(cx, split - 2));
    QRadialGradient sheen(QPointF(cx - 22, 410), 70);
    sheen.setColorAt(0, alpha(kWhite, pal.texture == Texture::Frost ? 120 : 40));
    sheen.setColorAt(1, alpha(kWhite, 0));
    p.fillRect(body.boundingRect(), sheen);
    QRadialGradient gloss(QPointF(cx - 26, top + 50), 50);
    gloss.setColorAt(0, alpha(kWhite, pal.texture == Texture::Frost ? 90 : 30));
    gloss.setColorAt(1, alpha(kWhite, 0));
    p.fillRect(body.boundingRect(), gloss);
    for (int i = 0; i < 6; ++i) {
        const double y = 386 + i * 12;
        p.setPen(QPen(alpha(kBlack, 90), 1.5));
        p.drawLine(QPointF(cx - half - 2, y), QPointF(cx - half + 11, y + 4));
        p.drawLine(QPointF(cx + half + 2, y), QPointF(cx + half - 11, y + 4));
    }
    const QPainterPath logo = emblem(QPointF(cx - 13, 414), 18);
    glowPath(p, logo, alpha(pal.accent, 220), 3);
    p.fillPath(logo, pal.accentBright);
    p.restore();

    // Wheel (box 3).
    const QRectF wheel(cx - 8, boxY(2) - 21, 16, 42);
    QLinearGradient wg(wheel.topLeft(), wheel.topRight());
    wg.setColorAt(0, QColor(20, 20, 22));
    wg.setColorAt(0.5, QColor(70, 72, 78));
    wg.setColorAt(1, QColor(20, 20, 22));
    p.fillPath(rounded(wheel.adjusted(-3, -3, 3, 3), 8), alpha(kBlack, 190));
    p.fillPath(rounded(wheel, 6), wg);
    p.setPen(QPen(alpha(kBlack, 200), 1));
    for (int i = 1; i < 10; ++i)
        p.drawLine(QPointF(wheel.left() + 2, wheel.top() + i * 4.2),
                   QPointF(wheel.right() - 2, wheel.top() + i * 4.2));
    QPainterPath wheelStrip;
    wheelStrip.addRect(QRectF(cx - 1, wheel.top() + 4, 2, wheel.height() - 8));
    glowPath(p, wheelStrip, alpha(pal.accent, 230), 2);
    p.fillPath(wheelStrip, pal.accentBright);

    // Lighting button (box 6) and DPI button (box 7) on the seam behind the wheel.
    const QRectF rgbButton(cx - 7, boxY(5) - 7, 14, 14), dpiButton(cx - 7, boxY(6) - 7, 14, 14);
    for (const QRectF& b : {rgbButton, dpiButton}) {
        p.fillPath(rounded(b.adjusted(-1.5, -1.5, 1.5, 1.5), 4), alpha(kBlack, 170));
        QLinearGradient bg(b.topLeft(), b.bottomLeft());
        bg.setColorAt(0, mix(pal.buttonTop, kWhite, 0.15));
        bg.setColorAt(1, pal.buttonBottom);
        p.fillPath(rounded(b, 3), bg);
    }

    // Side buttons (boxes 4 and 5) on the left flank.
    const QRectF fwd(cx - half - 6, boxY(3) - 11, 10, 22),
        back(cx - half - 6, boxY(4) - 11, 10, 22);
    for (const QRectF& b : {fwd, back}) {
        QLinearGradient bg(b.topLeft(), b.topRight());
        bg.setColorAt(0, mix(pal.buttonTop, kWhite, 0.2));
        bg.setColorAt(1, pal.buttonBottom);
        p.fillPath(rounded(b, 4), bg);
        p.setPen(QPen(alpha(kBlack, 200), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(b, 4));
    }

    // Leader lines, straight across to the left end of each box.
    const double partX[7] = {cx - 30, cx + 30, cx, fwd.center().x(), back.center().x(), cx, cx};
    for (int k = 0; k < 7; ++k) {
        const QPointF from(partX[k], boxY(k)), to(layout::buttonBox(k + 1).left - 5, boxY(k));
        p.setPen(QPen(alpha(kBlack, 130), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
        QLinearGradient lg(from, to);
        lg.setColorAt(0, alpha(pal.accentBright, 230));
        lg.setColorAt(1, alpha(pal.accentBright, 120));
        p.setPen(QPen(QBrush(lg), 1, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
        QPainterPath node;
        node.addEllipse(from, 3.2, 3.2);
        glowPath(p, node, alpha(pal.accent, 255), 2);
        p.setPen(QPen(kWhite, 1));
        p.setBrush(pal.accent);
        p.drawEllipse(from, 2.6, 2.6);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accentBright);
        p.drawEllipse(to, 2, 2);
    }
}

// Round recording buttons painted into the page at x 735..764, y 229..258 and 265..294; the
// program writes their captions beside them.
void recordButton(QPainter& p, const Palette& pal, const QRect& r, bool record) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rf = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    softShadow(p, rf, rf.width() / 2, 2, QPointF(0, 2), alpha(kBlack, pal.shadowAlpha));
    QLinearGradient rim(rf.topLeft(), rf.bottomLeft());
    rim.setColorAt(0, mix(pal.buttonTop, kWhite, 0.25));
    rim.setColorAt(1, pal.buttonBottom.darker(140));
    p.setPen(QPen(alpha(kBlack, 200), 1));
    p.setBrush(rim);
    p.drawEllipse(rf);
    const QRectF face = rf.adjusted(3, 3, -3, -3);
    QLinearGradient fg(face.topLeft(), face.bottomLeft());
    fg.setColorAt(0, pal.buttonBottom.darker(110));
    fg.setColorAt(1, mix(pal.buttonBottom, kBlack, 0.45));
    p.setPen(Qt::NoPen);
    p.setBrush(fg);
    p.drawEllipse(face);
    const QPointF m = rf.center();
    if (record) {
        // Recording is red in every skin.
        const QColor red(232, 38, 44);
        QPainterPath dot;
        dot.addEllipse(m, 6.5, 6.5);
        glowPath(p, dot, alpha(red, 220), 3);
        QRadialGradient dg(m - QPointF(2, 2), 8);
        dg.setColorAt(0, QColor(255, 140, 140));
        dg.setColorAt(1, red);
        p.setBrush(dg);
        p.drawEllipse(m, 6, 6);
    } else {
        const QRectF sq(m.x() - 5, m.y() - 5, 10, 10);
        QLinearGradient sg(sq.topLeft(), sq.bottomLeft());
        sg.setColorAt(0, kWhite);
        sg.setColorAt(1, pal.glyph.darker(120));
        p.setBrush(sg);
        p.drawRoundedRect(sq, 1.5, 1.5);
    }
    p.setPen(QPen(alpha(kWhite, 70), 1));
    p.setBrush(Qt::NoBrush);
    p.drawArc(face.adjusted(1, 1, -1, -1), 40 * 16, 100 * 16);
}

}  // namespace

QImage mainBase(const Palette& pal, uint32_t seed) {
    QImage img = windowBase(pal, kMainW, kMainH, kChromeH, kHeaderBottom, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Sockets of the skins (701..719), hide (825..843) and exit (850..868) buttons.
    well(p, pal, layout::kSkinsButton.rect().adjusted(-3, -2, 3, 2), 5);
    well(p, pal,
         QRect(QPoint(layout::kHideButton.left, layout::kHideButton.top),
               QPoint(layout::kExitButton.right - 1, layout::kExitButton.bottom - 1))
             .adjusted(-3, -2, 3, 2),
         5);
    // Socket of the two page buttons (20..60 and 70..110, y 55..95).
    well(p, pal,
         QRect(QPoint(layout::kPage1Button.left, layout::kPage1Button.top),
               QPoint(layout::kPage2Button.right - 1, layout::kPage2Button.bottom - 1))
             .adjusted(-5, -5, 5, 5),
         10);
    footer(p, pal);
    return img;
}

QImage basicPage(const Palette& pal, int levels) {
    QImage img = mainBase(pal, 11);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    mouseIllustration(p, pal);

    // Key settings: title at y 160..181; boxes at x 252..463, y 186..345; Mode A / Mode B at
    // y 518..539 (x 253..462); Default at x 307..412, y 549..570.
    card(p, img, pal, QRect(242, 150, 232, 434), 33, 21);
    for (int k = 1; k <= layout::kButtonBoxes; ++k)
        well(p, pal, layout::buttonBox(k).rect().adjusted(-2, -2, 2, 2), 4);
    divider(p, pal, 256, 460, layout::kModeA.top - 14);
    well(p, pal,
         QRect(QPoint(layout::kModeA.left, layout::kModeA.top),
               QPoint(layout::kModeB.right - 1, layout::kModeB.bottom - 1))
             .adjusted(-4, -4, 4, 4),
         5);
    // A faint emblem fills the space the button lists open over.
    p.setOpacity(0.07);
    p.fillPath(emblem(QPointF(312, 378), 80), pal.glyph);
    p.setOpacity(1);

    // Report rate: title at y 161..182; cells 125 / 250 / 500 / 1000 at x 542..828,
    // y 204..215; their labels are centred under them.
    card(p, img, pal, QRect(486, 150, 388, 108), 36, 22);
    well(p, pal,
         QRect(QPoint(layout::reportRateCell(0).left, layout::reportRateCell(0).top),
               QPoint(layout::reportRateCell(3).right - 1, layout::reportRateCell(3).bottom - 1))
             .adjusted(-4, -4, 4, 4),
         5);
    for (int i = 0; i < layout::kReportRateCells; ++i) {
        const layout::Box cell = layout::reportRateCell(i);
        const double x = (cell.left + cell.right) / 2.0;
        p.fillRect(QRectF(x - 0.5, cell.bottom + 4, 1, 3), alpha(pal.accent, 150));
    }

    // DPI stages: title at y 275..296; level cells L = 1..12 of stage n at
    // x 554 + 27(n-1), y 518 - 18(L-1), 16 x 16; ticks at y 541..557; "Select" ends at 544.
    card(p, img, pal, QRect(486, 267, 198, 317), 36, 23);
    for (int L = 0; L < levels; ++L) {
        const int y = layout::levelCell(1, L + 1).top + 8;
        QLinearGradient g(500, 0, 682, 0);
        g.setColorAt(0, alpha(kWhite, 0));
        g.setColorAt(0.3, alpha(kWhite, L % 2 ? 10 : 18));
        g.setColorAt(1, alpha(kWhite, 0));
        p.fillRect(QRectF(500, y, 182, 1), g);
    }
    for (int n = 1; n <= layout::kDpiStages; ++n) {
        const layout::Box top = layout::levelCell(n, levels);
        const layout::Box bottom = layout::levelCell(n, 1);
        well(p, pal,
             QRect(QPoint(top.left, top.top), QPoint(bottom.right - 1, bottom.bottom - 1))
                 .adjusted(-3, -3, 3, 3),
             5);
        // Stage number plate under the tick box.
        const layout::Box tick = layout::stageTick(n);
        p.fillRect(QRectF(tick.left + 3, tick.bottom + 4, 10, 1), alpha(pal.accent, 170));
    }

    // Lighting: "RGB Effect" at y 275..296; mode box 766..851 x 329..344 and parameter box
    // y 359..374, labels from 70 to 10 pixels left of them; "Loop Color Setting" at y 390..420;
    // swatches at x 703 + 21(k-1), y 420..436 with ticks at y 440..456; "DPI Self-Color LED
    // Setting" at y 480..500; stage box 741..826 x 510..526; LED cells at x 737 + 26(j-1),
    // y 540..556.
    card(p, img, pal, QRect(690, 267, 184, 317), 36, 24);
    well(p, pal, layout::kModeBox.rect().adjusted(-2, -2, 2, 2), 4);
    well(p, pal, layout::kParameterBox.rect().adjusted(-2, -2, 2, 2), 4);
    divider(p, pal, 698, 866, layout::kLoopColourTitle.top - 2);
    for (int k = 1; k <= layout::kLoopColours; ++k)
        well(p, pal, layout::colourSwatch(k).rect().adjusted(-2, -2, 2, 2), 3);
    divider(p, pal, 698, 866, layout::kLedTitle.top - 6);
    well(p, pal, layout::kStageBox.rect().adjusted(-2, -2, 2, 2), 4);
    well(p, pal,
         QRect(QPoint(layout::ledCell(1).left, layout::ledCell(1).top),
               QPoint(layout::ledCell(4).right - 1, layout::ledCell(4).bottom - 1))
             .adjusted(-4, -3, 4, 3),
         5);
    // A spectrum rule under the loop colours hints at what they set.
    QLinearGradient spectrum(703, 0, 866, 0);
    const QColor hues[] = {QColor(255, 40, 40), QColor(255, 170, 0),  QColor(240, 240, 40),
                           QColor(40, 220, 80), QColor(30, 200, 240), QColor(60, 90, 255),
                           QColor(200, 60, 240)};
    for (int i = 0; i < 7; ++i) spectrum.setColorAt(i / 6.0, alpha(hues[i], 170));
    p.fillRect(QRectF(703, 461, 163, 2), spectrum);
    return img;
}

QImage advancedPage(const Palette& pal) {
    QImage img = mainBase(pal, 12);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Pointer settings: three sliders of 11 segments (24 x 11) from x 52 at y 200, 350, 500,
    // numbers 10..30 pixels under them; tick boxes at (51, 255) and (51, 405); Default at
    // x 194..299, y 573..594. Captions go above each slider and beside the tick boxes.
    card(p, img, pal, QRect(26, 130, 316, 468), 0, 31);
    for (int s = 0; s < 3; ++s) {
        const int y = layout::kSliderTops[s];
        // Section plate: a faint band with an accent marker where the caption sits.
        const QRectF plate(34, y - 40, 300, 24);
        QLinearGradient pg(plate.topLeft(), plate.topRight());
        pg.setColorAt(0, alpha(kWhite, pal.highlightAlpha / 2 + 6));
        pg.setColorAt(1, alpha(kWhite, 0));
        p.fillRect(plate, pg);
        p.fillRect(QRectF(34, y - 36, 3, 16), pal.accent);
        const layout::Box first = layout::sliderSegment(s, 1);
        well(p, pal, QRect(first.left - 4, y - 4, 24 * layout::kSliderSegments + 6, 19), 5);
        for (int i = 1; i <= layout::kSliderSegments; ++i) {
            const double x = layout::sliderSegment(s, i).left + 11;
            p.fillRect(QRectF(x - 0.5, y + 15, 1, 3), alpha(pal.glyph, 90));
        }
        if (s < 2) divider(p, pal, 40, 328, y + 110);
    }
    well(p, pal, layout::kPage2Default.rect().adjusted(-4, -3, 4, 3), 5);

    // Macros: lists 462..591 and 592..725, y 220..512; Start / Stop Recording buttons;
    // macro name box 735..799 x 322..336, loop times box 735..799 x 362..376, mouse event box
    // 735..854 x 402..416 (arrow from 839); New / Delete / Confirm at y 528..549.
    card(p, img, pal, QRect(450, 130, 424, 428), 40, 32);
    well(p, pal,
         QRect(QPoint(layout::kMacroList.left, layout::kMacroList.top),
               QPoint(layout::kEventList.right - 1, layout::kEventList.bottom - 1))
             .adjusted(-4, -4, 4, 4),
         4);
    p.fillRect(QRectF(591, 218, 1, 296), alpha(kWhite, pal.highlightAlpha));
    // Column heads over the lists.
    for (const QRectF& head : {QRectF(461, 192, 130, 22), QRectF(592, 192, 134, 22)}) {
        QLinearGradient hg(head.topLeft(), head.bottomLeft());
        hg.setColorAt(0, alpha(kWhite, pal.highlightAlpha / 2));
        hg.setColorAt(1, alpha(kWhite, 0));
        p.fillRect(head, hg);
        p.fillRect(QRectF(head.left(), head.bottom() - 1, head.width(), 1), alpha(pal.accent, 150));
    }
    recordButton(p, pal, layout::kStartRecording.rect(), true);
    recordButton(p, pal, layout::kStopRecording.rect(), false);
    well(p, pal, layout::kMacroNameBox.rect().adjusted(-2, -2, 2, 2), 3);
    well(p, pal, layout::kLoopTimesBox.rect().adjusted(-2, -2, 2, 2), 3);
    well(p, pal, layout::kMouseEventArea.rect().adjusted(-2, -2, 2, 2), 3);
    {
        const QRectF arrow(layout::kMouseEventBox.right, layout::kMouseEventArea.top - 1,
                           layout::kMouseEventArea.right - layout::kMouseEventBox.right, 16);
        QLinearGradient ag(arrow.topLeft(), arrow.bottomLeft());
        ag.setColorAt(0, pal.buttonTop);
        ag.setColorAt(1, pal.buttonBottom);
        p.fillRect(arrow, ag);
        p.fillRect(QRectF(838, 401, 1, 16), alpha(kBlack, 160));
        downArrow(p, arrow, pal.glyph, 3.2);
    }
    divider(p, pal, 733, 866, 304);
    divider(p, pal, 456, 868, 522);
    return img;
}

}  // namespace rx::skins
