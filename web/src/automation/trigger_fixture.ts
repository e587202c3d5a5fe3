// A trigger for the tests, with only what a case is about spelled out.

import { noActions, type Trigger, type TriggerActions } from "./triggers";

export function trigger(pattern: string, actions: Partial<TriggerActions>, more: Partial<Trigger> = {}): Trigger {
  return {
    id: pattern,
    name: pattern,
    pattern,
    regex: false,
    ignoreCase: false,
    enabled: true,
    group: "",
    world: null,
    actions: { ...noActions(), ...actions },
    ...more,
  };
}
