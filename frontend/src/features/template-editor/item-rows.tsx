// The editor's list of items: a name per row, then a value for data
// templates or a detail for the others, and the row's own extras.
import { translate } from "../../language/language";
import type { MotionItem } from "../../model/motion-params";
import { Icon } from "../../ui/icon";
import type { ParamsFieldProps } from "./content-fields";
import { FieldGroup, NumberInput, TextInput } from "./form-controls";

const dataCategory = "数据可视化";
const newItem: MotionItem = { label: "新项目", detail: "", value: 0, checked: true };

export function ItemRows({ template, params, onChange, disabled }: ParamsFieldProps) {
    const data = template.category === dataCategory;
    const items = params.items;
    const change = (index: number, patch: Partial<MotionItem>) => onChange({ items: items.map((item, at) => (at === index ? { ...item, ...patch } : item)) });
    return (
        <FieldGroup heading={data ? "数据项（请替换为真实数据）" : "内容项目"}>
            {items.map((item, index) => {
                const n = index + 1;
                return (
                    <div key={index} className="template-editor__item" data-item={n}>
                        <TextInput
                            label="名称"
                            shownLabel={`${translate("项目 ")}${n}${translate(" 名称")}`}
                            value={item.label}
                            maxLength={100}
                            disabled={disabled}
                            onChange={(label) => change(index, { label })}
                        />
                        {data ? (
                            <NumberInput
                                label="数值"
                                shownLabel={`${translate("项目 ")}${n}${translate(" 数值")}`}
                                value={item.value}
                                min={0}
                                disabled={disabled}
                                onChange={(value) => change(index, { value })}
                            />
                        ) : (
                            <TextInput
                                label="说明"
                                shownLabel={`${translate("项目 ")}${n}${translate(" 说明")}`}
                                value={item.detail}
                                maxLength={200}
                                placeholder="说明（可选）"
                                disabled={disabled}
                                onChange={(detail) => change(index, { detail })}
                            />
                        )}
                        {template.id === "motion-metrics" && (
                            <TextInput
                                label="单位"
                                shownLabel={`${translate("指标 ")}${n}${translate(" 单位")}`}
                                value={item.detail}
                                maxLength={12}
                                placeholder="单位"
                                disabled={disabled}
                                onChange={(detail) => change(index, { detail })}
                            />
                        )}
                        {template.id === "checklist" && (
                            <label className="template-editor__check">
                                <input
                                    type="checkbox"
                                    checked={item.checked}
                                    disabled={disabled}
                                    onChange={(event) => change(index, { checked: event.target.checked })}
                                />
                                <span>{`${translate("勾选项目 ")}${n}`}</span>
                            </label>
                        )}
                        <button
                            type="button"
                            className="template-editor__remove"
                            aria-label={`${translate("删除项目 ")}${n}`}
                            data-hint={`${translate("删除项目 ")}${n}`}
                            disabled={disabled}
                            onClick={() => onChange({ items: items.filter((_, at) => at !== index) })}
                        >
                            <Icon name="trash" size={14} />
                        </button>
                    </div>
                );
            })}
            <button
                type="button"
                className="template-editor__add"
                disabled={disabled || items.length >= template.maxItems}
                onClick={() => onChange({ items: [...items, { ...newItem }] })}
            >
                <Icon name="plus" size={14} />
                {translate(" 添加项目")}
            </button>
        </FieldGroup>
    );
}
