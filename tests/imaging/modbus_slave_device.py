#!/usr/bin/python3
"""Standard Modbus RTU slaves served by pymodbus, for tests.

Usage: modbus_slave_device.py PORT CONFIG.json LOG

CONFIG keys:
  slaves     list of slave addresses served (default [1])
  registers  {"<slave>": {"<register>": value}} holding registers at start (others 0)
  baudrate   (default 9600); parity "N", "E" or "O" (default "N")
Every holding-register write is appended to LOG as "slave register value", one
register a line, in order.
"""
import asyncio
import json
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server import StartAsyncSerialServer


class LoggedBlock(ModbusSequentialDataBlock):
    def __init__(self, slave, values, log):
        super().__init__(0, values)
        self.slave = slave
        self.log = log

    def setValues(self, address, values):
        super().setValues(address, values)
        if not isinstance(values, list):
            values = [values]
        for i, v in enumerate(values):
            self.log.write("%d %d %d\n" % (self.slave, address + i, v))


async def serve(port_name, config, log):
    slaves = {}
    registers = config.get("registers", {})
    for slave in config.get("slaves", [1]):
        values = [0] * 5000
        for reg, value in registers.get(str(slave), {}).items():
            values[int(reg)] = int(value)
        block = LoggedBlock(slave, values, log)
        slaves[slave] = ModbusSlaveContext(hr=block, zero_mode=True)
    context = ModbusServerContext(slaves=slaves, single=False)
    server = await StartAsyncSerialServer(
        context=context, framer=ModbusRtuFramer, port=port_name,
        baudrate=config.get("baudrate", 9600), parity=config.get("parity", "N"),
        bytesize=8, stopbits=1, timeout=0.005, ignore_missing_slaves=True,
        broadcast_enable=False, defer_start=True)
    await server.start()
    print("ready", flush=True)
    await server.serve_forever()


def main():
    port_name, config_path, log_path = sys.argv[1:4]
    with open(config_path) as f:
        config = json.load(f)
    log = open(log_path, "a", buffering=1)
    asyncio.run(serve(port_name, config, log))


if __name__ == "__main__":
    main()
