#pragma once

#include <QString>

// Where the program finds its own files and where it keeps its data.
// Decided once at start, so the data folder cannot move while the program runs.
namespace AppPaths {

// The folder of the running executable, no trailing separator.
QString programFolder();

// The program folder followed by one separator (never doubled).
QString AppFolder();

// Where alarms.dat and run.log live, with a trailing separator: the program
// folder when this user can write there and it is not an installed copy,
// else $XDG_DATA_HOME/Tickwell/.
QString dataFolder();

// Fixes both folders for this run. Called by each program's main(); tests
// call setForTesting() instead.
void init();
void setForTesting(const QString& programFolder, const QString& dataFolder);

// The rule behind init(), exposed for tests.
bool folderIsWritable(const QString& folder);

} // namespace AppPaths
