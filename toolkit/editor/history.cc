// The input history: a ring of ten line slots with a write index and a
// browse index.
#include <string.h>

#include "toolkit/console/toolkit_internal.h"
#include "toolkit/editor/editor.h"

Historique historique;

namespace {

constexpr int kLastSlot = 9;
constexpr int kMaxLength = tavorin::kLineBufferSize - 1;

/* Clamps a browse position to the slots: the history is browsed by slot
   number, never wrapped. Works on long long so that no step, however
   large, overflows. */
long long clamp_slot(long long index) {
  if (index < 0) return 0;
  if (index > kLastSlot) return kLastSlot;
  return index;
}

}  // namespace

/* Empties the history. Only the first byte of each slot is cleared: that is
   what makes a slot empty. */
void init_historique_saisie() {
  historique.index_parcours = 0;
  historique.index_ecriture = 0;
  for (char* slot : historique.ligne) slot[0] = '\0';
}

/* Records a line in the slot at the write index and makes the slot after it
   the starting point of the next browse. A line longer than a slot holds is
   cut to 254 characters. The line may be a slot of the history itself, as
   parcours_historique returns. A write index outside the slots (the record is
   public) starts again at slot 0 rather than writing out of bounds. */
void ajout_historique(const char* line) {
  if (line == nullptr) return;
  int slot = historique.index_ecriture;
  if (slot < 0 || slot > kLastSlot) slot = 0;
  size_t length = strnlen(line, kMaxLength);
  memmove(historique.ligne[slot], line, length);  // `line` may be a slot
  historique.ligne[slot][length] = '\0';
  slot = slot == kLastSlot ? 0 : slot + 1;
  historique.index_ecriture = slot;
  historique.index_parcours = slot;
}

/* Moves the browse index by the step and searches from there for a filled
   slot, moving by the step again after each empty one. A +9 step searches
   downwards, from slot 9 to the newest line; a search that runs into slot 9
   turns back down. After 19 moves without a filled slot the search stops on
   an empty one, so an empty history gives an empty text. */
const char* parcours_historique(int step) {
  long long move = step;
  long long index = clamp_slot(static_cast<long long>(historique.index_parcours) + move);
  if (move == kLastSlot) move = -1;
  for (int tries = 1; historique.ligne[index][0] == '\0';) {
    ++tries;
    index += move;
    if (index < 0) {
      index = 0;
    } else if (index > kLastSlot) {
      index = kLastSlot;
      move = -1;
    }
    if (tries == 20) break;
  }
  historique.index_parcours = static_cast<int>(index);
  return historique.ligne[index];
}
