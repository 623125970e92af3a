// The application's error report.
#include "app/ErrorReport.h"

#include "app/Interaction.h"
#include "common/uCommon.h"
#include "platform/SystemPaths.h"

void ReportError(TInteraction& interaction, const std::string& message) {
  interaction.ShowError(ApplicationTitleOf(GetExecutablePath()), AppendFullStop(message));
}
