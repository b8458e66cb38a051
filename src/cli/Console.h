#pragma once

#include "cli/CommandLine.h"

#include "core/ModuleLoader.h"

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
// Why the module of `loader` cannot be used, in one line that names the package to install
// ("<part> cannot start: ..."); `part` is what the module does.
void TellFailure(const ModuleLoader& loader, const QString& part);
// The module of `loader` loaded, or nullptr with why it cannot be told.
template <class Interface> Interface* Load(ModuleLoader& loader, const QString& part) {
    if (Interface* work = loader.Load<Interface>())
        return work;
    TellFailure(loader, part);
    return nullptr;
}
} // namespace Console
