#pragma once

#include <QIcon>
#include <QString>

// Resource path of the 16 x 16 toolbar icon for a command id,
// e.g. ":/icons/32774.svg"; empty when no icon is drawn for that id.
QString IconPath(int commandId);

// Resource path of the application window icon.
QString AppIconPath();

// The icons themselves, drawn from their SVG files when first shown; a null icon
// for a command without one.
QIcon CommandIcon(int commandId);
QIcon AppIcon();
