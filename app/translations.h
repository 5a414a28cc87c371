#pragma once

class QCoreApplication;

// Loads Qt's own Russian texts (standard buttons, file and print dialogs), so that
// nothing the user sees is in English. False when they are not installed.
bool loadQtTranslations(QCoreApplication& app);
