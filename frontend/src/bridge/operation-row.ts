// The form of one row of the operation table: the positional parameters a
// bridge method takes (their types, and the argument names they are sent
// under) and the schema that the operation's answer is parsed with.
import type { z } from "zod";

/** The parameters of an operation: `P` their types, `names` the argument names in order. */
export interface ParameterList<P extends readonly unknown[]> {
    readonly names: readonly string[] | "whole-object";
    /** Never set; carries `P` for the type checker. */
    readonly types?: P;
}

export interface OperationRow<P extends readonly unknown[], Result> {
    readonly parameters: ParameterList<P>;
    readonly result: z.ZodType<Result>;
}

/** Parameters sent under `names`, one per type of `P`, in order. */
export function parameters<P extends readonly unknown[] = []>(...names: { [I in keyof P]-?: string }): ParameterList<P> {
    return { names };
}

/** One parameter, an object sent as the arguments themselves. */
export function wholeObject<T extends Record<string, unknown>>(): ParameterList<[arguments: T]> {
    return { names: "whole-object" };
}

export function row<P extends readonly unknown[], Result>(parameterList: ParameterList<P>, result: z.ZodType<Result>): OperationRow<P, Result> {
    return { parameters: parameterList, result };
}
