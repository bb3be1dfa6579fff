/*
 * Builds the video widget with the host's CMS list address and token, both read when the widget is
 * created.
 */
#include "shell/SVGApplication.h"

#include "qml/VideoWidget.h"

QWidget *SVGApplication::createVideoWidget(QWidget *parent)
{
    return new VideoWidget(parent, cmsListUrl(), token());
}
