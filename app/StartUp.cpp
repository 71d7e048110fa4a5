/*
 * Sets the Qt application name and the platform's application title at start-up.
 */
#include "app/StartUp.h"

#include "platform/qt/Dialogs.h"

#include <QCoreApplication>

void NameApplication() {
    QCoreApplication::setApplicationName("zelt");
    platform::SetApplicationTitle(ApplicationTitleText);
}
