import QtQuick 2.15
import "../../ztQuick"

// An action button of the staff lists: 80 x 40, rounded.
CusButton_Blue {
    width: Math.max(80, implicitContentWidth + 20)
    height: 40
    fontSize: 14
}
