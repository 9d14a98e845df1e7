/* lowerbound: the least work that exporting a netmail folder into one packet
 * takes, as a yardstick for the gateway.
 *
 *   lowerbound NETDIR PACKET OUTDIR
 *
 * Lists NETDIR, takes the names "<digits>.msg" (any case) in ascending
 * number order and, for each message: opens it, reads it, appends its bytes
 * to PACKET (open, write, close), closes it, and rewrites its 190-byte header
 * with the sent bit set (open, write, close). PACKET starts with a 58-byte
 * header; after the last message it gets its two-byte terminator, is flushed
 * to disk and renamed into OUTDIR, as a finished packet must be. Nothing is
 * parsed, nothing is logged.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#define HDR 190
#define CHUNK (HDR + 16000)

struct entry {
  long number;
  char name[32];
};

static void die(const char *what) {
  perror(what);
  exit(1);
}

static void write_all(int fd, const void *p, size_t n, const char *what) {
  const char *c = p;
  while (n > 0) {
    ssize_t w = write(fd, c, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      die(what);
    }
    c += w;
    n -= (size_t)w;
  }
}

static int by_number(const void *a, const void *b) {
  long x = ((const struct entry *)a)->number, y = ((const struct entry *)b)->number;
  return x < y ? -1 : x > y;
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s NETDIR PACKET OUTDIR\n", argv[0]);
    return 2;
  }
  const char *netdir = argv[1], *packet = argv[2], *outdir = argv[3];

  DIR *d = opendir(netdir);
  if (!d) die(netdir);
  size_t count = 0, cap = 1024;
  struct entry *list = malloc(cap * sizeof *list);
  if (!list) die("malloc");
  struct dirent *de;
  while ((de = readdir(d)) != NULL) {
    const char *n = de->d_name;
    size_t len = strlen(n), digits = 0;
    while (digits < len && n[digits] >= '0' && n[digits] <= '9') ++digits;
    if (digits == 0 || digits > 9 || len != digits + 4 || strcasecmp(n + digits, ".msg") != 0)
      continue;
    if (count == cap) {
      cap *= 2;
      list = realloc(list, cap * sizeof *list);
      if (!list) die("realloc");
    }
    list[count].number = strtol(n, NULL, 10);
    memcpy(list[count].name, n, len + 1);
    ++count;
  }
  closedir(d);
  qsort(list, count, sizeof *list, by_number);

  static unsigned char buf[CHUNK];
  memset(buf, 0, 58);
  int pkt = open(packet, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (pkt < 0) die(packet);
  write_all(pkt, buf, 58, packet);
  if (close(pkt) != 0) die(packet);

  char path[4096];
  for (size_t i = 0; i < count; ++i) {
    snprintf(path, sizeof path, "%s/%s", netdir, list[i].name);
    int fd = open(path, O_RDONLY);
    if (fd < 0) die(path);
    ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0) die(path);
    unsigned char header[HDR];
    memset(header, 0, sizeof header);
    memcpy(header, buf, got < HDR ? (size_t)got : HDR);

    pkt = open(packet, O_WRONLY | O_APPEND);
    if (pkt < 0) die(packet);
    write_all(pkt, buf, (size_t)got, packet);
    while (got == (ssize_t)sizeof buf) { /* a text longer than one chunk */
      got = read(fd, buf, sizeof buf);
      if (got < 0) die(path);
      write_all(pkt, buf, (size_t)got, packet);
    }
    if (close(pkt) != 0) die(packet);
    close(fd);

    header[186] |= 0x08; /* sent */
    fd = open(path, O_WRONLY);
    if (fd < 0) die(path);
    write_all(fd, header, sizeof header, path);
    if (close(fd) != 0) die(path);
  }

  pkt = open(packet, O_WRONLY | O_APPEND);
  if (pkt < 0) die(packet);
  write_all(pkt, "\0\0", 2, packet);
  if (fsync(pkt) != 0) die(packet);
  if (close(pkt) != 0) die(packet);
  const char *base = strrchr(packet, '/');
  snprintf(path, sizeof path, "%s/%s", outdir, base ? base + 1 : packet);
  if (rename(packet, path) != 0) die(path);
  free(list);
  return 0;
}
