#pragma once

#include "common/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <memory>

// The real dialogs behind AskFileName, AskColour and AskText, built but not shown, so what
// they will ask can be checked without opening one.
std::unique_ptr<QFileDialog> CreateFileDialog(const FileRequest &request,
                                              QWidget *parent = nullptr);
std::unique_ptr<QColorDialog> CreateColourDialog(const ColourRequest &request,
                                                 QWidget *parent = nullptr);
std::unique_ptr<QInputDialog> CreateInputDialog(const TextRequest &request,
                                                QWidget *parent = nullptr);

// Makes the dialog functions show these dialogs, modal over the active window.
void InstallDialogPresenters();
