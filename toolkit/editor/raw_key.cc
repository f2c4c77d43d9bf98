// The raw key reader: bytes of standard input read with the terminal in raw
// mode, for one getch call or for one whole line entry.
//
// Raw mode exists only while the toolkit reads keys. Whenever the program's
// own code runs (its signal handlers included), and whenever the process
// stops or ends, the terminal has the settings found at the first key read,
// and the program's dispositions of the signals taken over are back in place.
// Every change of hands (settings and dispositions together) is made with
// those signals blocked, so no signal can find the two half changed.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <termios.h>
#include <ucontext.h>
#include <unistd.h>

#include "toolkit/editor/editor.h"
#include "toolkit/editor/raw_session.h"

namespace {

// The settings of standard input found at the first capture, and the raw
// settings derived from them.
struct termios configuration_initiale;
struct termios configuration_brute;
bool is_init = false;

// The signals taken over while keys are read: every signal whose default
// action ends the process (those a terminal sends, those a program asks for
// itself such as ALRM or PIPE, the faults that dump core, the real-time
// ones) and those that stop it; and WINCH, only for a reading that follows
// the window's size. Filled once: the real-time range is known only at run
// time. KILL and STOP cannot be caught; CHLD, CONT and URG end nothing.
constexpr int kSignauxMax = 64;
int signaux_pris[kSignauxMax];
int nombre_signaux = 0;

/* The signals, in a fixed order: those that stop last. */
void liste_signaux() {
  if (nombre_signaux != 0) return;
  const int fixes[] = {SIGINT,  SIGQUIT, SIGTERM,   SIGHUP,  SIGALRM, SIGUSR1, SIGUSR2,
                       SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,
                       SIGSYS,  SIGSTKFLT, SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                       SIGTRAP};
  const int arret[] = {SIGTSTP, SIGTTIN, SIGTTOU};
  int n = 0;
  for (int s : fixes) signaux_pris[n++] = s;
  signaux_pris[n++] = SIGWINCH;
  for (int s = SIGRTMIN; s <= SIGRTMAX && n < kSignauxMax - 3; ++s) signaux_pris[n++] = s;
  for (int s : arret) signaux_pris[n++] = s;
  nombre_signaux = n;
}

// The program's disposition of each of those signals, recorded when the
// reading took it over, and whether it did (an ignored signal stays ignored).
struct sigaction dispositions_programme[kSignauxMax];
bool remplacee[kSignauxMax];

// Set only while the toolkit reads keys: one getch call, or one line entry.
volatile sig_atomic_t lecture_en_cours = 0;
// Whether the raw settings are on the terminal, put there by the reading.
volatile sig_atomic_t brut_applique = 0;
// Whether the reading follows the window's size (SIGWINCH taken over), and
// whether the size changed since the editor last looked.
volatile sig_atomic_t suivi_taille = 0;
volatile sig_atomic_t taille_changee = 0;

/* The set of the signals taken over, to block them while hands change. */
sigset_t ensemble_pris() {
  sigset_t ensemble;
  sigemptyset(&ensemble);
  liste_signaux();
  for (int i = 0; i < nombre_signaux; ++i) sigaddset(&ensemble, signaux_pris[i]);
  return ensemble;
}

/* Whether another process group has the terminal: a process in the
   background must not change the settings of the job in the foreground. A
   terminal that is not the controlling one has no such group and counts as
   ours. */
bool en_arriere_plan() {
  pid_t groupe = tcgetpgrp(0);
  return groupe != -1 && groupe != getpgrp();
}

void lance_disposition(int signal_recu, const struct sigaction& programme, siginfo_t* info,
                       void* contexte, const sigset_t& masque_interrompu);

/* Runs when a taken signal arrives while keys are read; every taken signal is
   blocked here. The terminal gets its initial settings and the program all
   its dispositions back first; then the signal has the effect the program
   gave it, exactly as a delivery would have: its handler with its own mask
   and flags, or the default action (ending, with the terminal as found, or
   stopping, and then going on after SIGCONT). If the program's code leaves
   through siglongjmp, nothing of the reading remains behind. When the
   handler returns or the process continues, the reading takes the signals
   and raw mode back, recording the dispositions as the program now has them. */
void restaure_terminal(int signal_recu, siginfo_t* info, void* contexte) {
  int errno_avant = errno;
  sig_atomic_t lecture = lecture_en_cours;
  struct sigaction programme = {};
  programme.sa_handler = SIG_DFL;
  for (int i = 0; i < nombre_signaux; ++i) {
    if (signaux_pris[i] == signal_recu) programme = dispositions_programme[i];
  }
  if (signal_recu == SIGWINCH) taille_changee = 1;
  tavorin::editor::sort_du_mode_brut();
  const sigset_t& masque_interrompu = static_cast<ucontext_t*>(contexte)->uc_sigmask;
  lance_disposition(signal_recu, programme, info, contexte, masque_interrompu);
  sigset_t pris = ensemble_pris();
  sigprocmask(SIG_BLOCK, &pris, nullptr);
  if (lecture != 0) tavorin::editor::entre_en_mode_brut();
  errno = errno_avant;
}

/* Gives the signal the effect of the program's disposition, now installed.
   The default action is raised with the signal unblocked: it ends or stops
   the process here, and after a stop raise returns on SIGCONT. A handler is
   called with the mask a delivery gives it (the interrupted mask, its own
   sa_mask, the signal itself unless SA_NODEFER; SA_RESETHAND resets the
   disposition first); afterwards the interrupted mask comes back, as at the
   return from a handler, so a signal it raised again is delivered now. */
void lance_disposition(int signal_recu, const struct sigaction& programme, siginfo_t* info,
                       void* contexte, const sigset_t& masque_interrompu) {
  bool avec_info = (programme.sa_flags & SA_SIGINFO) != 0;
  if (!avec_info && programme.sa_handler == SIG_IGN) return;
  if (!avec_info && programme.sa_handler == SIG_DFL) {
    sigprocmask(SIG_SETMASK, &masque_interrompu, nullptr);
    raise(signal_recu);
    return;
  }
  sigset_t masque = masque_interrompu;
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&programme.sa_mask, s) == 1) sigaddset(&masque, s);
  }
  if ((programme.sa_flags & SA_NODEFER) == 0) sigaddset(&masque, signal_recu);
  if ((static_cast<unsigned>(programme.sa_flags) & SA_RESETHAND) != 0u) {
    struct sigaction defaut = {};
    defaut.sa_handler = SIG_DFL;
    sigaction(signal_recu, &defaut, nullptr);
  }
  sigprocmask(SIG_SETMASK, &masque, nullptr);
  if (avec_info) {
    programme.sa_sigaction(signal_recu, info, contexte);
  } else {
    programme.sa_handler(signal_recu);
  }
  sigprocmask(SIG_SETMASK, &masque_interrompu, nullptr);
}

/* Takes the signals over for the reading, recording the program's
   dispositions. A read that a signal interrupts is started again exactly
   when the program's own disposition would have it so: always for a default
   action (a stop and continue), and for a handler only with SA_RESTART, so
   the flag follows the disposition found. One call per signal installs the
   reader's and records the program's; an ignored signal then gets SIG_IGN
   back at once (the taken signals are blocked meanwhile, and SIG_IGN drops
   one that came in between), so it stays ignored. WINCH is taken only when
   the reading follows the window's size, whatever the program's disposition
   (ignored or default, it does nothing), and without SA_RESTART: the wait
   for a key it interrupts ends, for the editor to draw the line again. */
void prend_signaux() {
  liste_signaux();
  sigset_t pris = ensemble_pris();
  for (int i = 0; i < nombre_signaux; ++i) {
    remplacee[i] = false;
    bool taille = signaux_pris[i] == SIGWINCH;
    if (taille && suivi_taille == 0) continue;
    struct sigaction action = {};
    action.sa_sigaction = restaure_terminal;
    action.sa_mask = pris;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    struct sigaction& programme = dispositions_programme[i];
    remplacee[i] = sigaction(signaux_pris[i], &action, &programme) == 0;
    if (!remplacee[i]) continue;
    if (taille) {
      action.sa_flags = SA_SIGINFO | (programme.sa_flags & SA_ONSTACK);
      sigaction(signaux_pris[i], &action, nullptr);
      continue;
    }
    bool avec_info = (programme.sa_flags & SA_SIGINFO) != 0;
    bool defaut = !avec_info && programme.sa_handler == SIG_DFL;
    if (!avec_info && programme.sa_handler == SIG_IGN) {
      sigaction(signaux_pris[i], &programme, nullptr);
      remplacee[i] = false;
    } else if (!defaut && ((programme.sa_flags & SA_RESTART) == 0 ||
                           (programme.sa_flags & SA_ONSTACK) != 0)) {
      action.sa_flags = SA_SIGINFO | (programme.sa_flags & (SA_RESTART | SA_ONSTACK));
      sigaction(signaux_pris[i], &action, nullptr);
    }
  }
}

/* Gives the taken signals back the program's dispositions. */
void rend_signaux() {
  for (int i = 0; i < nombre_signaux; ++i) {
    if (remplacee[i]) sigaction(signaux_pris[i], &dispositions_programme[i], nullptr);
    remplacee[i] = false;
  }
}

/* Captures the settings once, at the first call that finds a terminal on
   standard input; until then the terminal is never touched, so a program
   whose input starts as a file or a pipe does not apply blank settings to a
   terminal later. */
void capture_configuration() {
  if (is_init || tcgetattr(0, &configuration_initiale) != 0) return;
  is_init = true;
  configuration_brute = configuration_initiale;
  cfmakeraw(&configuration_brute);
  configuration_brute.c_cc[VMIN] = 1;
  configuration_brute.c_cc[VTIME] = 0;
}

/* Runs `changement` with the taken signals blocked. */
template <typename Changement>
void signaux_bloques(Changement changement) {
  sigset_t pris = ensemble_pris();
  sigset_t avant;
  sigprocmask(SIG_BLOCK, &pris, &avant);
  changement();
  sigprocmask(SIG_SETMASK, &avant, nullptr);
}

}  // namespace

namespace tavorin::editor {

void (*crochet_fin_de_lecture)() = nullptr;

/* With the taken signals blocked: the reading starts, the signals are taken
   over and the raw settings applied (not from the background: the read
   there stops the process through SIGTTIN, and raw mode comes on when it
   continues in the foreground). */
void entre_en_mode_brut() {
  lecture_en_cours = 1;
  if (!is_init) return;
  prend_signaux();
  if (!en_arriere_plan() && tcsetattr(0, TCSANOW, &configuration_brute) == 0) brut_applique = 1;
}

/* With the taken signals blocked: the reading ends, the initial settings are
   put back if raw mode was applied, and the dispositions handed back. */
void sort_du_mode_brut() {
  lecture_en_cours = 0;
  if (brut_applique != 0) {
    tcsetattr(0, TCSANOW, &configuration_initiale);
    brut_applique = 0;
  }
  if (crochet_fin_de_lecture != nullptr) crochet_fin_de_lecture();
  rend_signaux();
}

/* Flushes standard output while the terminal has its usual settings, so
   pending output gets their processing, then starts the reading. */
void debut_saisie_brute(bool suit_la_taille) {
  fflush(stdout);
  capture_configuration();
  suivi_taille = suit_la_taille ? 1 : 0;
  taille_changee = 0;
  signaux_bloques(entre_en_mode_brut);
}

void fin_saisie_brute() {
  signaux_bloques(sort_du_mode_brut);
  suivi_taille = 0;
}

/* The flag is cleared before the caller reads the new size, so a change
   that comes meanwhile is seen then or reported again. */
bool prend_changement_de_taille() {
  if (taille_changee == 0) return false;
  taille_changee = 0;
  return true;
}

bool saisie_brute_en_cours() { return lecture_en_cours != 0; }

}  // namespace tavorin::editor

/* One byte through the stdio buffer: the bytes of a key that sends several
   (an arrow, an accented letter) arrive in one read and the following calls
   return them without waiting. Called on its own, getch is raw for its one
   read; inside a line entry it reads in the entry's raw mode. A read that a
   handler without SA_RESTART interrupted returns -1 with errno EINTR and
   leaves no error on stdin, so the next call waits again; end of input and a
   read error (a hung-up terminal) stay marked on stdin. */
int getch() {
  bool seule = !tavorin::editor::saisie_brute_en_cours();
  if (seule) {
    tavorin::editor::debut_saisie_brute();
  } else {
    fflush(stdout);
  }
  errno = 0;
  int c = getchar();
  int errno_lecture = errno;
  if (seule) tavorin::editor::fin_saisie_brute();
  if (c == EOF && errno_lecture == EINTR && ferror(stdin) && !feof(stdin)) {
    clearerr(stdin);
    errno = EINTR;
  }
  return c;
}
