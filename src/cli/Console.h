#pragma once

#include "cli/CommandLine.h"

#include <QString>

#include <cstdio>

// What the command line writes to the terminal, shared by the program and its module.
namespace Console {
// False when a byte could not be written; errno then says why.
bool Write(FILE* stream, const QString& text);
// "zarnovel: <message>" on standard error; gives `status` back.
int Fail(CommandLine::Status status, const QString& message);
// What goes to standard output: a full disk or a closed pipe there is a failure of the call.
int Output(const QString& text);
} // namespace Console
