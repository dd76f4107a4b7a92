#pragma once

#include <QColor>

/// The application's palette.
namespace app {

inline const QColor mainBlueColor(12, 104, 235);
inline const QColor pinkColor(254, 217, 234);
inline const QColor skyBlueColor(94, 168, 201);
inline const QColor blueGreenColor(119, 180, 189);
inline const QColor steelGrayColor(151, 161, 190);
inline const QColor lightBuleGrayColor(153, 184, 209);
inline const QColor darkBuleGrayColor(30, 100, 150);
inline const QColor whiteGrayColor_2 = QColor::fromRgbF(0.9F, 0.9F, 0.9F);
inline const QColor openColor(231, 169, 43);
inline const QColor creamColor(255, 248, 236);
inline const QColor khakiColor(183, 180, 156);
inline const QColor coffeeColor(112, 93, 77);
inline const QColor lightGreenColor(168, 199, 127);
inline const QColor yellowGreenColor(145, 185, 62);
inline const QColor chinaRedColor(160, 30, 15);
inline const QColor goldColor(215, 215, 34);
inline const QColor qqBlueColor(21, 25, 32);
inline const QColor nightTxtBlueColor_1(115, 150, 180);
inline const QColor nightTxtBlueColor_2(100, 120, 150);
inline const QColor nightNaviColor_1(17, 76, 128);
inline const QColor nightNaviColor_2(0, 30, 95);

QColor whiteGrayColor_1(float alpha = 1);

QColor randomColor();
QColor randomRedColor();
QColor randomGreenColor();
QColor randomBlueColor();

/// The opaque colour of "#RRGGBB". Digits before those six are ignored.
QColor getColor(const QString &text);

} // namespace app
