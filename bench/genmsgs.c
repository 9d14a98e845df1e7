/* genmsgs: writes N stored netmail messages (*.MSG, 190-byte header, text,
 * NUL) into a folder, for the benchmark.
 *
 *   genmsgs DIR N [MINTEXT MAXTEXT]
 *
 * Messages are named "2.msg", "3.msg", ... (lower case, numbered from 2, the
 * way a Linux tosser writes them), all from 2:250/123 with the attributes
 * PRIVATE and LOCAL, to destinations spread over several zones and nets.
 * Some carry INTL, FMPT and TOPT kludges; every text starts with a MSGID.
 * Text sizes lie between MINTEXT and MAXTEXT bytes (default 200 and 8192),
 * spread evenly over the logarithm of the size, so that short messages are
 * the most common ones. A fixed seed makes every run write the same bytes.
 * With MINTEXT = MAXTEXT every message has that text size, which serves
 * for a single message of many megabytes as well.
 */
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define HDR 190

static uint64_t rng_state = 0x9E3779B97F4A7C15ull;

static uint32_t rnd(void) {
  /* xorshift64* */
  rng_state ^= rng_state >> 12;
  rng_state ^= rng_state << 25;
  rng_state ^= rng_state >> 27;
  return (uint32_t)((rng_state * 0x2545F4914F6CDD1Dull) >> 32);
}

static uint32_t below(uint32_t n) { return n ? rnd() % n : 0; }

static void put16(unsigned char *p, unsigned v) {
  p[0] = (unsigned char)(v & 0xFF);
  p[1] = (unsigned char)((v >> 8) & 0xFF);
}

static void field(unsigned char *p, size_t width, const char *s) {
  size_t n = strlen(s);
  if (n >= width) n = width - 1;
  memcpy(p, s, n);
}

static const char *first_names[] = {"Pat",   "Alex",  "Morgan", "Robin", "Chris",
                                    "Sam",   "Kim",   "Jordan", "Lee",   "Dana",
                                    "Terry", "Jamie", "Casey",  "Max",   "Toni"};
static const char *last_names[] = {"Example", "Miller", "Berg",   "Novak",  "Lindqvist",
                                   "Moreau",  "Kowalski", "Jansen", "Okafor", "Smith",
                                   "Rossi",   "Tanaka",  "Dubois", "Weber",  "Haas"};
static const char *subjects[] = {"Re: Nodelist update",   "Your point application",
                                 "Echomail link request", "Re: Re: mailer settings",
                                 "Thanks!",               "File request failed",
                                 "Meeting on Saturday",   "Re: FTP feed times",
                                 "Password change",       "Question about routing"};
static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static const char *words[] = {"the",     "mail",    "packet", "node",   "system",  "echo",
                              "area",    "please",  "send",   "again",  "tonight", "link",
                              "feed",    "thanks",  "point",  "zone",   "net",     "route",
                              "about",   "message", "file",   "will",   "you",     "we",
                              "have",    "that",    "this",   "with",   "from",    "for",
                              "poll",    "mailer",  "hub",    "host",   "config",  "and",
                              "nodelist", "regards", "update", "weekend", "outbound", "is"};

/* Destinations: zone, net, and the range of nodes in that net. */
struct net {
  unsigned zone, net, nodes;
};
static const struct net nets[] = {{2, 250, 200}, {2, 251, 80},  {2, 252, 40},  {2, 2401, 60},
                                  {2, 5020, 300}, {1, 100, 50},   {1, 267, 120}, {3, 633, 90},
                                  {4, 900, 30},  {2, 250, 200}};

#define NNETS (sizeof nets / sizeof nets[0])
#define NWORDS (sizeof words / sizeof words[0])

/* Appends text to buf at *len, within cap. */
static void add(char *buf, size_t *len, size_t cap, const char *s) {
  size_t n = strlen(s);
  if (*len + n > cap) n = cap - *len;
  memcpy(buf + *len, s, n);
  *len += n;
}

static int write_all(int fd, const void *p, size_t n) {
  const char *c = p;
  while (n > 0) {
    ssize_t w = write(fd, c, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    c += w;
    n -= (size_t)w;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 3 && argc != 5) {
    fprintf(stderr, "usage: %s DIR N [MINTEXT MAXTEXT]\n", argv[0]);
    return 2;
  }
  const char *dir = argv[1];
  long count = strtol(argv[2], NULL, 10);
  long minText = argc == 5 ? strtol(argv[3], NULL, 10) : 200;
  long maxText = argc == 5 ? strtol(argv[4], NULL, 10) : 8192;
  if (count < 1 || minText < 64 || maxText < minText) {
    fprintf(stderr, "%s: need N >= 1 and 64 <= MINTEXT <= MAXTEXT\n", argv[0]);
    return 2;
  }
  if (mkdir(dir, 0777) != 0 && errno != EEXIST) {
    perror(dir);
    return 1;
  }
  char *text = malloc((size_t)maxText + 1);
  if (!text) {
    perror("malloc");
    return 1;
  }
  const double lmin = log((double)minText), lmax = log((double)maxText);

  for (long i = 0; i < count; ++i) {
    long number = i + 2;
    unsigned char hdr[HDR];
    memset(hdr, 0, sizeof hdr);

    const struct net *to = &nets[below(NNETS)];
    unsigned destNode = 1 + below(to->nodes);
    if (to->zone == 2 && to->net == 250 && destNode == 123) destNode = 124; /* not to ourselves */
    unsigned destPoint = below(6) == 0 ? 1 + below(20) : 0;
    unsigned origPoint = below(10) == 0 ? 1 + below(5) : 0;
    int intl = to->zone != 2 || below(4) == 0; /* across zones always, else now and then */

    char from[64], toName[64], date[32];
    snprintf(from, sizeof from, "%s %s", first_names[below(15)], last_names[below(15)]);
    snprintf(toName, sizeof toName, "%s %s", first_names[below(15)], last_names[below(15)]);
    snprintf(date, sizeof date, "%02u %s %02u  %02u:%02u:%02u", 1 + below(28), months[below(12)],
             (unsigned)(below(30)), below(24), below(60), below(60));
    field(hdr + 0, 36, from);
    field(hdr + 36, 36, toName);
    field(hdr + 72, 72, subjects[below(10)]);
    field(hdr + 144, 20, date);
    put16(hdr + 164, 0);                 /* TimesRead */
    put16(hdr + 166, destNode);          /* Dest_Node */
    put16(hdr + 168, 123);               /* Orig_Node */
    put16(hdr + 170, 0);                 /* Cost */
    put16(hdr + 172, 250);               /* Orig_Net */
    put16(hdr + 174, to->net);           /* Dest_Net */
    put16(hdr + 176, to->zone);          /* Dest_Zone */
    put16(hdr + 178, 2);                 /* Orig_Zone */
    put16(hdr + 180, destPoint);         /* Dest_Point */
    put16(hdr + 182, origPoint);         /* Orig_Point */
    put16(hdr + 184, 0);                 /* ReplyTo */
    put16(hdr + 186, 0x0001 | 0x0100);   /* PRIVATE, LOCAL */
    put16(hdr + 188, 0);                 /* NextReply */

    /* Text size, log-uniform between the limits. */
    double u = (double)rnd() / 4294967296.0;
    size_t want = (size_t)exp(lmin + u * (lmax - lmin));
    if (want < (size_t)minText) want = (size_t)minText;
    if (want > (size_t)maxText) want = (size_t)maxText;

    size_t len = 0, cap = want - 1; /* room for the closing NUL */
    char line[160];
    if (intl) {
      snprintf(line, sizeof line, "\001INTL %u:%u/%u 2:250/123\r", to->zone, to->net, destNode);
      add(text, &len, cap, line);
    }
    if (destPoint) {
      snprintf(line, sizeof line, "\001TOPT %u\r", destPoint);
      add(text, &len, cap, line);
    }
    if (origPoint) {
      snprintf(line, sizeof line, "\001FMPT %u\r", origPoint);
      add(text, &len, cap, line);
    }
    snprintf(line, sizeof line, "\001MSGID: 2:250/123%s%.0u %08lx\r", origPoint ? "." : "",
             origPoint, 0x5f000000ul + (unsigned long)number);
    add(text, &len, cap, line);
    snprintf(line, sizeof line, "Hello %s!\r\r", toName);
    add(text, &len, cap, line);
    /* Body: lines of words up to about 70 columns, ending in CR. */
    while (len < cap) {
      size_t col = 0;
      while (col < 66 && len < cap) {
        const char *w = words[below(NWORDS)];
        if (col) {
          add(text, &len, cap, " ");
          ++col;
        }
        add(text, &len, cap, w);
        col += strlen(w);
      }
      add(text, &len, cap, "\r");
    }
    text[len++] = '\0';

    char path[4096];
    snprintf(path, sizeof path, "%s/%ld.msg", dir, number);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || write_all(fd, hdr, sizeof hdr) != 0 || write_all(fd, text, len) != 0 ||
        close(fd) != 0) {
      perror(path);
      return 1;
    }
  }
  free(text);
  return 0;
}
