// What the panels show, built from GMCP messages. A message that cannot be read leaves the state
// as it was; each change makes a new state object so that views can compare by identity.

import { applyAffectChange, readAffectChange, type Affect } from "./affects";
import { readCharacter, readVitals, type CharacterInfo, type Vitals } from "./character";
import { readGroup, readWhoList, type Group, type WhoEntry } from "./people";
import { packageKey } from "./read";
import { readRoomChars, readRoomInfo, type RoomChar, type RoomInfo } from "./room";

export interface GameState {
  character: CharacterInfo;
  vitals: Vitals;
  afflictions: Affect[];
  defences: Affect[];
  room: RoomInfo | null;
  roomChars: RoomChar[];
  who: WhoEntry[] | null;
  group: Group | null;
}

export const EMPTY_STATE: GameState = {
  character: {},
  vitals: {},
  afflictions: [],
  defences: [],
  room: null,
  roomChars: [],
  who: null,
  group: null,
};

function affectFamily(key: string): { family: "afflictions" | "defences"; verb: string } | null {
  const match = /^char\.(afflictions|defences)\.(\w+)$/.exec(key);
  return match ? { family: match[1] as "afflictions" | "defences", verb: match[2] } : null;
}

/** The state after one GMCP message; the same object when the message changes nothing. */
export function applyGmcp(state: GameState, pkg: string, data: unknown): GameState {
  const key = packageKey(pkg);
  switch (key) {
    case "char.status": {
      const character = readCharacter(data);
      const vitals = readVitals(data);
      if (!character && !vitals) return state;
      return {
        ...state,
        character: character ? { ...state.character, ...character } : state.character,
        vitals: vitals ? { ...state.vitals, ...vitals } : state.vitals,
      };
    }
    case "char.vitals": {
      const vitals = readVitals(data);
      return vitals ? { ...state, vitals: { ...state.vitals, ...vitals } } : state;
    }
    case "room.info": {
      const room = readRoomInfo(data);
      return room ? { ...state, room } : state;
    }
    case "room.chars": {
      const roomChars = readRoomChars(data);
      return roomChars ? { ...state, roomChars } : state;
    }
    case "quorath.who.list": {
      const who = readWhoList(data);
      return who ? { ...state, who } : state;
    }
    case "quorath.group": {
      const group = readGroup(data);
      return group ? { ...state, group } : state;
    }
    default: {
      const family = affectFamily(key);
      if (!family) return state;
      const change = readAffectChange(family.verb, data);
      if (!change) return state;
      const list = applyAffectChange(state[family.family], change);
      return list === state[family.family] ? state : { ...state, [family.family]: list };
    }
  }
}
