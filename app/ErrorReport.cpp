// The application's error report.
#include "app/ErrorReport.h"

#include "common/AppFolders.h"
#include "common/MessageText.h"
#include "platform/SystemPaths.h"
#include "ui/Interaction.h"

// Derives the caption from the executable's path, and passes the message through LegibleUtf8
// before AppendFullStop looks at its end.
void ReportError(TInteraction& interaction, const std::string& message) {
  interaction.ShowError(ApplicationTitleOf(GetExecutablePath()), AppendFullStop(LegibleUtf8(message)));
}
