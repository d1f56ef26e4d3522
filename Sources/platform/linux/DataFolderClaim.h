#pragma once

namespace orvel {

// One run at a time uses the application's data folder: a second would take the first's live
// journals for a crashed run's, replay them, and both would write the same catalogues. The claim
// is a lock on a file in that folder, held until the process ends, however it ends. A run that
// is still quitting is waited for, up to `waitSeconds`. False when another run holds it.
bool claimDataFolder(double waitSeconds);

} // namespace orvel
