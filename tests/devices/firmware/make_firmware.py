#!/usr/bin/python3
"""Writes an encrypted firmware upgrade file, independent of the program.

Usage: make_firmware.py OUT PASSPHRASE PART1 PART2 [options]
PART1 / PART2 are files holding the parts' bytes. Options change one thing:
  --version N            format version (default 1)
  --checksum-high        a non-zero high half in the checksum field
  --flip-descriptor      one descriptor byte changed after the checksum was taken
  --bad-md5 N            the digest of part N (1 or 2) is wrong
  --descriptor-length N  the descriptor length field (the descriptor keeps 584 bytes)
  --descriptor-past-end  a descriptor length that reaches past the end of the data
  --part-past-end N      part N's offset lies past the end of the data
  --plain-size N         the decrypted data is cut (or zero-filled) to N bytes
  --extra-byte           one byte appended to the encrypted file
Layout (little-endian): version u16, descriptor length u16, checksum u32, 48 bytes;
descriptor: 8 bytes, part 1 length u32 + 4, offset u32 + 4, MD5, part 2 likewise,
512 bytes. The checksum is CRC-16/X-25 (crcmod 'x-25', ISO 3309) of the descriptor.
Encrypted with `openssl enc -aes-256-cbc -nopad`, key SHA-256 of the passphrase and
IV its first 16 bytes.
"""
import argparse
import hashlib
import struct
import subprocess
import sys

import crcmod.predefined

p = argparse.ArgumentParser()
p.add_argument("out")
p.add_argument("passphrase")
p.add_argument("part1")
p.add_argument("part2")
p.add_argument("--version", type=int, default=1)
p.add_argument("--checksum-high", action="store_true")
p.add_argument("--flip-descriptor", action="store_true")
p.add_argument("--bad-md5", type=int, default=0)
p.add_argument("--descriptor-length", type=int, default=584)
p.add_argument("--descriptor-past-end", action="store_true")
p.add_argument("--part-past-end", type=int, default=0)
p.add_argument("--plain-size", type=int, default=-1)
p.add_argument("--extra-byte", action="store_true")
a = p.parse_args()

parts = [open(a.part1, "rb").read(), open(a.part2, "rb").read()]
offset1 = 56 + 584
offset2 = offset1 + len(parts[0])
offsets = [offset1, offset2]
digests = [hashlib.md5(x).digest() for x in parts]
if a.bad_md5:
    d = bytearray(digests[a.bad_md5 - 1])
    d[0] ^= 0x01
    digests[a.bad_md5 - 1] = bytes(d)
total = offset2 + len(parts[1])
if a.part_past_end:
    offsets[a.part_past_end - 1] = total + 16

def part_entry(n):
    return struct.pack("<II", len(parts[n]), 0) + struct.pack("<II", offsets[n], 0) + digests[n]

descriptor = bytes(8) + part_entry(0) + part_entry(1) + bytes(range(256)) * 2
assert len(descriptor) == 584
checksum = crcmod.predefined.mkCrcFun("x-25")(descriptor)
if a.checksum_high:
    checksum |= 0x00010000
if a.flip_descriptor:
    descriptor = descriptor[:100] + bytes([descriptor[100] ^ 0x40]) + descriptor[101:]
length_field = a.descriptor_length
plain = struct.pack("<HHI", a.version, length_field, checksum) + bytes(48) + descriptor + parts[0] + parts[1]
if a.descriptor_past_end:
    plain = plain[:2] + struct.pack("<H", 0xFFFF) + plain[4:]
if a.plain_size >= 0:
    plain = plain[: a.plain_size].ljust(a.plain_size, b"\0")
plain += bytes(-len(plain) % 16)  # zero padding to whole cipher blocks

key = hashlib.sha256(a.passphrase.encode("ascii")).digest()
enc = subprocess.run(
    ["openssl", "enc", "-aes-256-cbc", "-nopad", "-K", key.hex(), "-iv", key[:16].hex()],
    input=plain, stdout=subprocess.PIPE, check=True).stdout
assert len(enc) == len(plain)
if a.extra_byte:
    enc += b"\x5a"
with open(a.out, "wb") as f:
    f.write(enc)
print(len(enc))
